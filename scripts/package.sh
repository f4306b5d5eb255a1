#!/usr/bin/env bash
# Builds the Debian package dist/aberly_<version>_amd64.deb (program, Resources, desktop entry,
# icon, MIME type, the Python module, manual page, copyright and changelog) from an optimised
# build in build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
# Debian's build flags with all of its hardening (fortified functions, stack protector, control
# flow protection, relocations read-only and bound at start), as dpkg-buildpackage would set
# them; without -g and -O2: the package is stripped and the Release build optimises with -O3.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DABERLY_BUILD_TESTS=OFF \
    -DABERLY_PYTHON=ON -DABERLY_MAN_PAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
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
