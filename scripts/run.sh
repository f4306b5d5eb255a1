#!/usr/bin/env bash
# Builds Aberly (release) and starts it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DABERLY_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target aberly
exec build/release/bin/aberly "$@"
