"""aberly.fit and aberly.fit_many against the command line's --fit: simulated micrographs of
known defocus, the same numbers as `aberly --fit` for the same file, the command line's messages
for files that can't be fitted, and fit_many on this machine's cores and on a Dask cluster of
two worker processes."""
import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import aberly
from conftest import BUILD, run_program
from simulated import write_mrc, write_simulated, simulated_micrograph

MICROSCOPE = dict(voltage=300, cs=2.7)


@pytest.fixture(scope="module")
def micrograph(tmp_path_factory):
    """A 512² simulated micrograph of defocus 16000/15000 Å at 30°, 1.2 Å per pixel."""
    return str(write_simulated(tmp_path_factory.mktemp("fit") / "m.mrc"))


def data_lines(path):
    return [line for line in open(path).read().splitlines() if line and not line.startswith("#")]


# The command line's accuracy on such micrographs: the defocus within 1 %, the azimuth within a
# degree.
@pytest.mark.parametrize("simulation, keywords", [
    (dict(), dict()),
    (dict(defocus_1=24000, defocus_2=22500, azimuth_deg=125, pixel=1.0), dict(pixel=1.0)),
    (dict(defocus_1=9000, defocus_2=8800, azimuth_deg=70, phase_shift_deg=60, kv=200,
          cs_mm=1.4), dict(voltage=200, cs=1.4, phase_shift=True)),
], ids=["header-pixel", "astigmatic-pixel-given", "phase-plate-200kV"])
def test_fit_finds_the_simulated_defocus(simulation, keywords, tmp_path):
    path = write_simulated(tmp_path / "m.mrc", **simulation)
    r = aberly.fit(path, **dict(MICROSCOPE, **keywords))
    d1, d2 = simulation.get("defocus_1", 16000), simulation.get("defocus_2", 15000)
    assert abs(r["defocus_1"] - d1) < 0.01 * d1
    assert abs(r["defocus_2"] - d2) < 0.01 * d2
    assert abs(r["azimuth"] - simulation.get("azimuth_deg", 30)) < 1
    if keywords.get("phase_shift"):
        assert abs(r["phase_shift"] - simulation["phase_shift_deg"]) < 5
    else:
        assert r["phase_shift"] == 0
    assert r["pixel_size"] == pytest.approx(simulation.get("pixel", 1.2), rel=1e-6)
    assert r["file"] == str(path)
    for key in ("k", "average", "average_astigmatic", "fit", "correlation", "noise"):
        assert isinstance(r[key], np.ndarray) and r[key].shape == (r["box"] // 2 + 1,), key


def test_fit_gives_the_numbers_of_the_command_line(micrograph, tmp_path):
    out = tmp_path / "fit.txt"
    run = run_program("--fit", out, micrograph, "--voltage", 300, "--cs", 2.7, "--box", 256,
                      "--resolution", "25:6")
    assert run.returncode == 0, run.stderr
    r = aberly.fit(micrograph, voltage=300, cs=2.7, box=256, resolution=(25, 6))
    (line,) = data_lines(out)
    columns = [float(v) for v in line.split()]
    assert columns[1:7] == [round(r["defocus_1"], 2), round(r["defocus_2"], 2),
                            round(r["azimuth"], 2), round(np.radians(r["phase_shift"]), 6),
                            round(r["score"], 6), round(r["fit_resolution"], 3)]
    rows = [np.array([float(v) for v in row.split()])
            for row in data_lines(tmp_path / "fit_avrot.txt")]
    for row, key in zip(rows, ("k", "average", "average_astigmatic", "fit", "correlation",
                               "noise")):
        np.testing.assert_allclose(row, r[key], rtol=1e-6, atol=1e-12, err_msg=key)


def command_line_messages(path, tmp_path):
    """The lines `aberly --fit` says about the micrograph (among its progress lines)."""
    run = run_program("--fit", tmp_path / "out.txt", path, "--voltage", 300, "--cs", 2.7)
    assert run.returncode == 1
    return [line.removeprefix("aberly: ") for line in run.stderr.splitlines()]


@pytest.mark.parametrize("make, error", [
    (lambda d: d / "missing.mrc", FileNotFoundError),
    (lambda d: d, OSError),
    (lambda d: (d / "short.mrc").write_bytes(b"\0" * 100) and d / "short.mrc", ValueError),
    (lambda d: write_mrc(d / "tiny.mrc", np.ones((32, 32), np.float32), 1.0), ValueError),
    (lambda d: write_mrc(d / "coarse.mrc", simulated_micrograph(size=256)[0], 50.0),
     ValueError),
], ids=["missing", "folder", "not-mrc", "too-small", "nyquist-below-the-range"])
def test_a_file_that_is_not_fitted_raises_with_the_command_lines_message(make, error, tmp_path):
    folder = tmp_path / "in"
    folder.mkdir()
    path = make(folder)
    with pytest.raises(error) as raised:
        aberly.fit(path, **MICROSCOPE)
    assert str(raised.value) in command_line_messages(path, tmp_path)


def test_a_file_without_pixel_size_asks_for_one(tmp_path):
    path = write_mrc(tmp_path / "m.mrc", simulated_micrograph(size=256)[0], 0.0)
    with pytest.raises(ValueError, match="no pixel size: give it with pixel="):
        aberly.fit(path, **MICROSCOPE)
    assert aberly.fit(path, pixel=1.2, **MICROSCOPE)["pixel_size"] == 1.2


@pytest.mark.parametrize("keywords, message", [
    (dict(resolution=(5, 30)), "resolution"),
    (dict(resolution=5), "resolution takes two numbers"),
    (dict(defocus=(50000, 3000)), "the defocus range must run"),
    (dict(box=8), "the box must be"),
    (dict(box=512.0), "box takes a whole number"),
    (dict(pixel=-1), "pixel takes a pixel size"),
    (dict(voltage="300"), "voltage takes a number"),
    (dict(cs=float("nan")), "cs takes a number"),
    (dict(amplitude_contrast=1.5), "amplitude"),
    (dict(restrain_astigmatism=0), "restrain_astigmatism takes"),
])
def test_bad_keywords_raise_value_error(micrograph, keywords, message):
    with pytest.raises(ValueError, match=message):
        aberly.fit(micrograph, **dict(MICROSCOPE, **keywords))
    with pytest.raises(ValueError, match=message):
        aberly.fit_many([micrograph, "missing.mrc"], **dict(MICROSCOPE, **keywords))


def test_fit_lets_other_python_threads_run(tmp_path):
    path = write_simulated(tmp_path / "m.mrc", size=2048, pixel=1.0)
    done = threading.Event()
    fitter = threading.Thread(target=lambda: (aberly.fit(path, **MICROSCOPE), done.set()))
    ticks = 0
    start = time.monotonic()
    fitter.start()
    while not done.wait(0.001):
        ticks += 1
    fitter.join()
    # With the GIL held for the whole fit this thread would wake only around it.
    assert ticks > 0.25 * (time.monotonic() - start) / 0.001 and ticks > 20, ticks


@pytest.fixture(scope="module")
def three(tmp_path_factory):
    """Two small simulated micrographs of different defocus around a broken one."""
    d = tmp_path_factory.mktemp("many")
    first = write_simulated(d / "a.mrc", size=512, defocus_1=16000, defocus_2=15000, seed=2)
    broken = d / "b.mrc"
    broken.write_bytes(b"not a micrograph" * 10)
    last = write_simulated(d / "c.mrc", size=512, defocus_1=22000, defocus_2=21000, seed=3)
    return [str(first), str(broken), str(last)], [16000, None, 22000]


def check_three(results, three):
    paths, defoci = three
    assert [r["file"] for r in results] == paths
    for r, defocus in zip(results, defoci):
        if defocus is None:
            assert set(r) == {"file", "error"}
            assert r["error"].startswith(r["file"] + ": ")
        else:
            assert "error" not in r
            assert abs(r["defocus_1"] - defocus) < 0.01 * defocus


def test_fit_many_on_this_machine(three):
    results = aberly.fit_many(three[0], box=256, **MICROSCOPE)
    check_three(results, three)
    single = aberly.fit(three[0][0], box=256, **MICROSCOPE)
    assert results[0]["defocus_1"] == single["defocus_1"]


@pytest.fixture(scope="module")
def cluster():
    """Two worker processes of one thread each; they import the module of this build tree."""
    distributed = pytest.importorskip("distributed")
    saved = os.environ.get("PYTHONPATH")
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(BUILD / "python")] + ([saved] if saved else []))
    try:
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=":0") as c, distributed.Client(c) as client:
            yield client
    finally:
        if saved is None:
            del os.environ["PYTHONPATH"]
        else:
            os.environ["PYTHONPATH"] = saved


def test_fit_many_on_a_dask_cluster(three, cluster):
    files = cluster.run(lambda: __import__("aberly").__file__)
    assert len(files) == 2 and set(files.values()) == {aberly.__file__}
    start = time.monotonic()
    results = aberly.fit_many(three[0], box=256, client=cluster, **MICROSCOPE)
    check_three(results, three)
    assert time.monotonic() - start < 60
    # Each file was one task, fitted on the workers.
    assert len(cluster.run(lambda: 0)) == 2


def test_fit_many_on_a_cluster_fits_a_file_listed_twice_twice(three, cluster):
    import distributed

    paths = [three[0][0], three[0][0]]
    with distributed.get_task_stream(cluster) as stream:
        results = aberly.fit_many(paths, box=256, client=cluster, **MICROSCOPE)
    assert [r["defocus_1"] for r in results] == [results[0]["defocus_1"]] * 2
    assert len(stream.data) == 2


def test_fit_many_writes_the_command_lines_summary_and_a_star_file_relion_reads(three,
                                                                               tmp_path):
    txt, star = tmp_path / "many.txt", tmp_path / "many.star"
    results = aberly.fit_many(three[0], box=256, txt=txt, star=star, **MICROSCOPE)
    check_three(results, three)
    out = tmp_path / "command.txt"
    run = run_program("--fit", out, *three[0], "--voltage", 300, "--cs", 2.7, "--box", 256)
    assert run.returncode == 1
    # The same lines, numbered by their place in the list: the broken file keeps its number.
    assert data_lines(txt) == data_lines(out)
    assert [line.split()[0] for line in data_lines(txt)] == ["1.000000", "3.000000"]
    printed = subprocess.run(["relion_star_printtable", str(star), "data_micrographs",
                              "rlnMicrographName", "rlnDefocusU", "rlnDefocusV"],
                             capture_output=True, text=True, timeout=60)
    assert printed.returncode == 0, printed.stderr
    rows = [line.split() for line in printed.stdout.splitlines() if line.strip()]
    assert [row[0] for row in rows] == [three[0][0], three[0][2]]
    for row, r in zip(rows, (results[0], results[2])):
        assert float(row[1]) == pytest.approx(r["defocus_1"], abs=1e-5)
        assert float(row[2]) == pytest.approx(r["defocus_2"], abs=1e-5)


def test_fit_many_that_cannot_write_raises_os_error_after_the_fits(three, tmp_path):
    with pytest.raises(OSError, match=str(tmp_path / "missing")):
        aberly.fit_many(three[0][:1], box=256, txt=tmp_path / "missing" / "many.txt",
                        **MICROSCOPE)


def test_the_first_fits_of_a_process_run_side_by_side(three):
    """fit_many's first fits in a fresh process: no deadlock while they make their arrays."""
    script = ("import aberly; r = aberly.fit_many(%r, box=256, voltage=300, cs=2.7); "
              "print(sum('error' in x for x in r))" % (three[0][::2] * 2))
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=60, env=dict(os.environ, PYTHONPATH=str(BUILD / "python")))
    assert run.returncode == 0 and run.stdout == "0\n", run


@pytest.mark.parametrize("threads", [0, -2, 1.5, True, "2"])
def test_threads_takes_a_whole_number_above_0(micrograph, threads):
    with pytest.raises(ValueError, match="threads takes a whole number above 0"):
        aberly.fit(micrograph, threads=threads, **MICROSCOPE)


def test_an_interrupted_fit_many_drops_the_fits_not_yet_begun(tmp_path):
    """Ctrl+C during a long local batch: it stops after the fits running, not after all."""
    path = write_simulated(tmp_path / "m.mrc", size=1024, pixel=1.0)
    script = """
import _thread, threading, time, aberly
threading.Timer(1.0, _thread.interrupt_main).start()
start = time.monotonic()
try:
    aberly.fit_many([%r] * 400, voltage=300, cs=2.7)
except KeyboardInterrupt:
    print("interrupted after %%.1f s" %% (time.monotonic() - start))
""" % str(path)
    start = time.monotonic()
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=300, env=dict(os.environ, PYTHONPATH=str(BUILD / "python")))
    assert run.returncode == 0 and run.stdout.startswith("interrupted"), run
    fit_alone = time.monotonic()
    aberly.fit(path, **MICROSCOPE)
    fit_alone = time.monotonic() - fit_alone
    # 400 fits would take hundreds of seconds; the interrupted batch ends within a few fits.
    assert time.monotonic() - start < 1.0 + 20 * fit_alone + 10, run.stdout
