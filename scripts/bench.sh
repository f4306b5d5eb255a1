#!/usr/bin/env bash
# Builds the benchmarks and the Python module optimised and runs them: the Google Benchmark
# programs, then the module's calls beside numpy (bench/bench_python.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DABERLY_BUILD_TESTS=OFF \
    -DABERLY_BUILD_BENCH=ON -DABERLY_PYTHON=ON >/dev/null
cmake --build build/bench
export QT_QPA_PLATFORM=offscreen
# bench_fit leaves its 4096² micrograph here for the numpy/scipy pipeline run beside it.
micrograph=$(mktemp -d)
export ABERLY_FIT_MICROGRAPH="$micrograph/bench4096.mrc"
for b in build/bench/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] && "$b" "$@"
done
PYTHONPATH=build/bench/python /usr/bin/python3 bench/bench_python.py
if [ -f "$ABERLY_FIT_MICROGRAPH" ]; then
    /usr/bin/python3 bench/fit_numpy.py "$ABERLY_FIT_MICROGRAPH" 5
fi
rm -rf "$micrograph"
# Micrographs per minute: 100 of 4096² through the command line, fit_many and a Dask LocalCluster
# (a few minutes; ABERLY_THROUGHPUT=0 leaves it out).
if [ "${ABERLY_THROUGHPUT:-1}" != 0 ]; then
    PYTHONPATH=build/bench/python /usr/bin/python3 bench/bench_throughput.py build/bench/bin/aberly
fi
