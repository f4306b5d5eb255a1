"""The Debian package: what it holds, what it depends on, and that the program and the Python
module run from an unpacked copy (dpkg-deb -x into a temporary folder).

ABERLY_DEB names the package (scripts/package.sh writes dist/aberly_<version>_amd64.deb);
without it these tests are skipped.
"""
import json
import os
import pathlib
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


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], capture_output=True, text=True, check=True).stdout


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    root = tmp_path_factory.mktemp("unpacked")
    dpkg_deb("-x", DEB, str(root))
    return root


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
