#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DABERLY_BUILD_TESTS=OFF \
    -DABERLY_BUILD_BENCH=ON >/dev/null
cmake --build build/bench
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] && "$b" "$@"
done
