#!/usr/bin/env bash
# Installs the Debian 12 packages Aberly builds, tests and runs with; skips what is present.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
    qt6-qpa-plugins libgl-dev libgif-dev libhwy-dev libbenchmark-dev fonts-dejavu-core
    libfftw3-dev libtiff-dev python3-scipy
    clang libclang-rt-14-dev
    pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed dpkg-dev file
    poppler-utils help2man lintian desktop-file-utils
    relion
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
