"""The Debian package: what it holds, what it depends on, that the program and the Python
module run from an unpacked copy (dpkg-deb -x into a temporary folder), that lintian and
desktop-file-validate find nothing to report, and that the manual page lists every option of
`aberly --help`.

ABERLY_DEB names the package (scripts/package.sh writes dist/aberly_<version>_amd64.deb);
without it these tests are skipped.
"""
import gzip
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

import pytest

from conftest import DATA, run_program

DEB = os.environ.get("ABERLY_DEB")
pytestmark = pytest.mark.skipif(not DEB, reason="ABERLY_DEB names no package")

PROGRAM = "usr/bin/aberly"
MODULE = "usr/lib/python3/dist-packages/aberly" + (sysconfig.get_config_var("EXT_SUFFIX") or "")
DESKTOP = "usr/share/applications/aberly.desktop"
ICON = "usr/share/icons/hicolor/64x64/apps/aberly.png"
MIME = "usr/share/mime/packages/aberly-ctf.xml"
MAN_PAGE = "usr/share/man/man1/aberly.1.gz"
CHANGELOG = "usr/share/doc/aberly/changelog.Debian.gz"


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], capture_output=True, text=True, check=True).stdout


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    root = tmp_path_factory.mktemp("unpacked")
    dpkg_deb("-x", DEB, str(root))
    return root


def tool(name):
    """The path of a checking tool that scripts/deps.sh installs; its absence fails the test."""
    path = shutil.which(name)
    if not path:
        pytest.fail("%s is not installed (scripts/deps.sh installs it)" % name)
    return path


def resources_of(program):
    """The Resources folder the program reads Default.CTF from: beside the folder of the real
    executable (links followed), as the program finds it at start."""
    return pathlib.Path(os.path.realpath(program)).parent.parent / "Resources"


def test_package_name_and_fields():
    assert pathlib.Path(DEB).name == "aberly_%s_amd64.deb" % dpkg_deb("-f", DEB, "Version").strip()
    depends = {d.split("(")[0].strip() for d in dpkg_deb("-f", DEB, "Depends").split(",")}
    for needed in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
                   "libqt6printsupport6", "qt6-image-formats-plugins", "libgif7", "python3",
                   "python3-numpy", "libfftw3-single3", "libtiff6"):
        assert needed in depends, needed


def test_file_list(unpacked):
    listed = {line.split()[5].removeprefix("./").rstrip("/")
              for line in dpkg_deb("-c", DEB).splitlines()}
    for path in (PROGRAM, DESKTOP, ICON, MIME, MODULE):
        assert path in listed, path
    resources = resources_of(unpacked / PROGRAM).relative_to(unpacked)
    assert str(resources / "Default.CTF") in listed
    # The link in /usr/bin stays inside the package once installed.
    assert os.path.realpath(unpacked / PROGRAM).startswith(str(unpacked) + os.sep)


def test_desktop_entry_names_what_the_package_installs(unpacked):
    entry = (unpacked / DESKTOP).read_text()
    assert "\nExec=aberly %F\n" in entry and "\nIcon=aberly\n" in entry
    mime_type = entry.split("\nMimeType=")[1].split(";")[0]
    assert 'type="%s"' % mime_type in (unpacked / MIME).read_text()


def test_program_runs_from_the_unpacked_copy(unpacked):
    program = unpacked / PROGRAM
    version = run_program("--version", program=program)
    assert version.returncode == 0 and version.stdout.startswith("aberly ")
    default = resources_of(program) / "Default.CTF"
    assert default.read_bytes() == (DATA.parent.parent / "resources" / "Default.CTF").read_bytes()
    ours = run_program("--csv", "-", default, program=program)
    assert ours.returncode == 0, ours.stderr
    assert ours.stdout == run_program("--csv", "-", default).stdout


def test_module_runs_from_the_unpacked_copy(unpacked, tmp_path):
    script = """
import json, aberly
c = aberly.curves(aberly.read_ctf(%r))
aberly.render(aberly.read_ctf(%r), %r)
print(json.dumps({"file": aberly.__file__, "sin": c["sin"].tolist()}))
""" % (str(DATA / "Default.CTF"), str(DATA / "Default.CTF"), str(tmp_path / "plot.png"))
    env = dict(os.environ, PYTHONPATH=str(unpacked / "usr/lib/python3/dist-packages"))
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=env, cwd=tmp_path, timeout=120)
    assert run.returncode == 0, run.stderr
    result = json.loads(run.stdout)
    assert result["file"] == str(unpacked / MODULE)
    expected = run_program("--csv", "-", DATA / "Default.CTF").stdout.splitlines()[1:]
    assert result["sin"] == [float(line.split(",")[1]) for line in expected]
    assert (tmp_path / "plot.png").stat().st_size > 0


def test_lintian_reports_nothing():
    # Errors, warnings and informational tags all count; the package's overrides file names the
    # tags that don't apply and says why.
    run = subprocess.run([tool("lintian"), "--display-info", "--tag-display-limit", "0", DEB],
                         capture_output=True, text=True, timeout=600)
    tags = [line for line in run.stdout.splitlines() if re.match(r"[EWI]: ", line)]
    assert not tags and run.returncode == 0, run.stdout + run.stderr


def test_desktop_entry_validates_without_hints(unpacked):
    run = subprocess.run([tool("desktop-file-validate"), str(unpacked / DESKTOP)],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0 and not run.stdout and not run.stderr, run.stdout + run.stderr


OPTION = re.compile(r"(?<![\w-])--?[A-Za-z0-9?][\w-]*")


def options_of_help(text):
    """The options of `--help`: the names in the column of an option line ("  -h, --help   ..."),
    not those its description mentions."""
    found = set()
    for line in text.splitlines():
        entry = re.match(r"  (-\S.*?)(?: {2,}|$)", line)
        if entry:
            found.update(OPTION.findall(entry.group(1)))
    return found


def options_of_man_page(roff):
    """The options a manual page's OPTIONS section has entries for: the tag lines of its .TP
    and .IP paragraphs, with the font escapes and escaped hyphens read as text."""
    found = set()
    in_options = False
    lines = roff.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] in (["OPTIONS"], ['"OPTIONS"'])
        elif in_options and (line.startswith(".TP") or line.startswith(".IP")):
            tag = line[3:].strip() if line.startswith(".IP") else lines[i + 1]
            tag = re.sub(r"\\f(\[\w*\]|\(..|.)", "", tag).replace("\\-", "-")
            found.update(OPTION.findall(tag))
    return found


@pytest.mark.parametrize("case", [
    # Qt's layout: option names in a column, descriptions that wrap and mention other options.
    ("  -h, --help         Displays help.\n  --size <N>         With --render2d: 16 to\n"
     "                     --x 4096.\n", {"-h", "--help", "--size"}),
    ("Usage: aberly [options] FILE\n  FILE   A file.\n  --info\n", {"--info"}),
])
def test_options_of_help_are_the_option_column(case):
    text, expected = case
    assert options_of_help(text) == expected


@pytest.mark.parametrize("case", [
    # help2man's entries; a tag of its own line; options named only in a description or in
    # another section are not entries.
    ('.SH DESCRIPTION\n.TP\n\\fB\\-\\-csv\\fR\n.SH OPTIONS\n.TP\n'
     '\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nDisplays help; see \\fB\\-\\-info\\fR.\n'
     '.TP\n\\fB\\-\\-render\\fR <OUT>\nDraw.\n.SS "Arguments:"\n.TP\nFILE\n'
     '.SH EXAMPLES\n.TP\n.B aberly \\-\\-size 16\n', {"-h", "--help", "--render"}),
    ('.SH "OPTIONS"\n.IP "\\fB\\-\\-signed\\fR" 4\nSigned.\n', {"--signed"}),
])
def test_options_of_man_page_are_its_entries(case):
    roff, expected = case
    assert options_of_man_page(roff) == expected


def test_manual_page_lists_every_option_of_help(unpacked):
    help_text = run_program("--help", program=unpacked / PROGRAM)
    assert help_text.returncode == 0, help_text.stderr
    in_help = options_of_help(help_text.stdout)
    assert "--help" in in_help, help_text.stdout
    in_man = options_of_man_page(gzip.decompress((unpacked / MAN_PAGE).read_bytes()).decode())
    assert in_help == in_man, "only in --help: %s; only in the manual page: %s" % (
        sorted(in_help - in_man), sorted(in_man - in_help))


def test_changelog_has_an_entry_for_the_package_version(unpacked):
    latest = gzip.decompress((unpacked / CHANGELOG).read_bytes()).decode().splitlines()[0]
    version = dpkg_deb("-f", DEB, "Version").strip()
    assert latest.startswith("aberly (%s) " % version), latest


# The package installed with apt-get (scripts/test.sh installs it as root before these tests and
# removes it after them): what a user gets, run from / with nothing of the build tree in reach.
INSTALLED = pytest.mark.skipif(os.geteuid() != 0,
                               reason="installing the package needs root (scripts/test.sh)")


@pytest.fixture(scope="module")
def installed():
    status = subprocess.run(["dpkg-query", "-W", "-f", "${Status} ${Version}", "aberly"],
                            capture_output=True, text=True)
    version = dpkg_deb("-f", DEB, "Version").strip()
    if status.stdout != "install ok installed " + version:
        pytest.fail("the package %s is not installed (scripts/test.sh installs it with "
                    "apt-get install %s): %s" % (version, DEB, status.stdout or status.stderr))
    owner = subprocess.run(["dpkg", "-S", "/" + PROGRAM], capture_output=True, text=True)
    assert owner.stdout.startswith("aberly: "), owner
    return pathlib.Path("/")


def outside_the_build_tree():
    """The environment of a user's shell: no PYTHONPATH, no build tree, started from /."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "ABERLY_"))}
    env["QT_QPA_PLATFORM"] = "offscreen"
    return dict(env=env, cwd="/", capture_output=True, text=True, timeout=300)


@INSTALLED
def test_installed_program_fits_a_simulated_micrograph(installed, tmp_path):
    from simulated import write_simulated

    micrograph = write_simulated(tmp_path / "m.mrc", defocus_1=21000, defocus_2=20000)
    out = tmp_path / "fit.txt"
    run = subprocess.run(["/usr/bin/aberly", "--fit", str(out), str(micrograph), "--voltage",
                          "300", "--cs", "2.7"], **outside_the_build_tree())
    assert run.returncode == 0, run.stderr
    (line,) = [l for l in out.read_text().splitlines() if l and not l.startswith("#")]
    defocus_1, defocus_2 = map(float, line.split()[1:3])
    assert abs(defocus_1 - 21000) < 210 and abs(defocus_2 - 20000) < 200, line


@INSTALLED
def test_debians_python3_imports_the_installed_module_and_fits(installed, tmp_path):
    from simulated import write_simulated

    micrograph = write_simulated(tmp_path / "m.mrc")
    script = ("import aberly; r = aberly.fit(%r, voltage=300, cs=2.7); "
              "print(aberly.__file__); print(round(r['defocus_1']))" % str(micrograph))
    run = subprocess.run(["/usr/bin/python3", "-c", script], **outside_the_build_tree())
    assert run.returncode == 0, run.stderr
    path, defocus = run.stdout.split()
    assert path == "/" + MODULE
    assert abs(int(defocus) - 16000) < 160
