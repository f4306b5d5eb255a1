#!/usr/bin/env bash
# Builds the Debian package dist/aberly_<version>_amd64.deb (program, Resources, desktop entry,
# icon, MIME type and the Python module) from an optimised build in build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DABERLY_BUILD_TESTS=OFF \
    -DABERLY_PYTHON=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build/package
rm -f build/package/package/aberly_*.deb
log=$(mktemp)
if ! (cd build/package && cpack -G DEB) >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
fi
rm -f "$log"
mkdir -p dist
rm -f dist/aberly_*_amd64.deb
cp build/package/package/aberly_*_amd64.deb dist/
ls dist/aberly_*_amd64.deb
