#!/usr/bin/python3
"""Micrographs per minute for a day's worth of fitting: 100 micrographs of 4096 x 4096 float32
pixels (64 MB each) through the command line (`aberly --fit`), through aberly.fit_many on this
machine's cores, and through aberly.fit_many on a Dask LocalCluster of two worker processes of
one thread each. Then where one fit's time goes: `aberly --fit --timing` per stage (read,
spectrum, search, refinement, diagnostics).

    PYTHONPATH=build/<tree>/python python3 bench/bench_throughput.py PROGRAM [COUNT [DISTINCT]]

PROGRAM is the tree's bin/aberly. 100 distinct 64 MB files would take 6.4 GB of disk: the
benchmark writes DISTINCT (5) simulated micrographs of different defocus and lists each
COUNT / DISTINCT times, so after the first pass the files are read from the page cache, as
recently written micrographs are on a processing machine. Each list item is fitted on its own
(fit_many passes pure=False to Dask; the command line fits every name it is given).
"""
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))

import aberly  # noqa: E402
from simulated import write_simulated  # noqa: E402

MICROSCOPE = dict(voltage=300, cs=2.7)


def load():
    return "load average %.1f, %.1f, %.1f" % os.getloadavg()


def rate(count, seconds):
    return "%d micrographs in %.1f s: %.1f per minute" % (count, seconds, 60 * count / seconds)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    distinct = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    folder = pathlib.Path(tempfile.mkdtemp(prefix="aberly-throughput-"))
    try:
        files = [str(write_simulated(folder / ("m%d.mrc" % i), size=4096, pixel=1.0,
                                     defocus_1=12000 + 3000 * i, defocus_2=11500 + 3000 * i,
                                     seed=10 + i))
                 for i in range(distinct)]
        paths = [files[i % distinct] for i in range(count)]
        print("%d cores; %d micrographs of 4096², %d distinct files; %s"
              % (os.cpu_count(), count, distinct, load()), flush=True)

        # Where the time goes: the stages of each distinct micrograph, then the mean.
        run = subprocess.run([program, "--fit", str(folder / "timing.txt"), *files,
                              "--voltage", "300", "--cs", "2.7", "--timing"],
                             capture_output=True, text=True)
        stages = {}
        for line in run.stderr.splitlines():
            m = re.match(r"timing: micrograph \d+: (\w+) ([\d.]+) s", line)
            if m:
                stages.setdefault(m.group(1), []).append(float(m.group(2)))
        print("stages, mean of %d micrographs: %s" % (distinct, ", ".join(
            "%s %.3f s" % (k, statistics.mean(v)) for k, v in stages.items())), flush=True)

        start = time.monotonic()
        run = subprocess.run([program, "--fit", str(folder / "command.txt"), *paths,
                              "--voltage", "300", "--cs", "2.7"], capture_output=True, text=True)
        seconds = time.monotonic() - start
        assert run.returncode == 0, run.stderr
        print("aberly --fit:          " + rate(count, seconds) + "; " + load(), flush=True)

        start = time.monotonic()
        results = aberly.fit_many(paths, **MICROSCOPE)
        seconds = time.monotonic() - start
        assert not [r for r in results if "error" in r]
        print("fit_many, local:       " + rate(count, seconds) + "; " + load(), flush=True)

        import distributed

        os.environ["PYTHONPATH"] = os.pathsep.join(
            [str(pathlib.Path(aberly.__file__).parent)]
            + ([os.environ["PYTHONPATH"]] if "PYTHONPATH" in os.environ else []))
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=":0") as cluster, \
                distributed.Client(cluster) as client:
            client.run(lambda: __import__("aberly"))
            start = time.monotonic()
            results = aberly.fit_many(paths, client=client, **MICROSCOPE)
            seconds = time.monotonic() - start
        assert not [r for r in results if "error" in r]
        print("fit_many, LocalCluster: " + rate(count, seconds) + "; " + load(), flush=True)
    finally:
        for f in folder.iterdir():
            f.unlink()
        folder.rmdir()


if __name__ == "__main__":
    main()
