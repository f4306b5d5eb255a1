#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer, fuzzes the parameter
# file reader for about a minute and the measured-data reader for half a minute, then runs all
# tests headless. Any sanitizer report fails.
# Then builds and runs every test once more optimised, without sanitizers: timing and
# optimisation bring out faults (races, values read before they are set) that a slow
# instrumented build hides.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DABERLY_SANITIZE=ON \
    -DABERLY_BUILD_BENCH=ON >/dev/null
cmake --build build/asan

# The fuzz target is built with clang's libFuzzer; the run is bounded in time.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DABERLY_SANITIZE=ON -DABERLY_FUZZ=ON -DABERLY_CORE_ONLY=ON -DABERLY_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz
corpus=$(mktemp -d)
build/fuzz/fuzz/fuzz_ctffile -max_total_time="${ABERLY_FUZZ_SECONDS:-60}" -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" fuzz/corpus \
    2>"$corpus/fuzz.log" || { tail -60 "$corpus/fuzz.log"; exit 1; }
grep -E '^(Done|stat::number_of_executed_units)' "$corpus/fuzz.log" || true
rm -rf "$corpus"

# The measured-data reader, with its own corpus and its own bounded time.
corpus=$(mktemp -d)
build/fuzz/fuzz/fuzz_measureddata -max_total_time="${ABERLY_FUZZ_DATA_SECONDS:-30}" -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" \
    fuzz/corpus_measured 2>"$corpus/fuzz.log" || { tail -60 "$corpus/fuzz.log"; exit 1; }
grep -E '^(Done|stat::number_of_executed_units)' "$corpus/fuzz.log" || true
rm -rf "$corpus"

# The results files (summaries, STAR files, micrograph lists), with their own corpus.
corpus=$(mktemp -d)
build/fuzz/fuzz/fuzz_results -max_total_time="${ABERLY_FUZZ_RESULTS_SECONDS:-30}" -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" \
    fuzz/corpus_results 2>"$corpus/fuzz.log" || { tail -60 "$corpus/fuzz.log"; exit 1; }
grep -E '^(Done|stat::number_of_executed_units)' "$corpus/fuzz.log" || true
rm -rf "$corpus"

# The micrograph readers, each for about half a minute, from seeds the generator writes.
seeds=$(mktemp -d)
build/fuzz/fuzz/make_image_seeds "$seeds/mrc" "$seeds/tiff"
for reader in mrc tiff; do
    corpus=$(mktemp -d)
    build/fuzz/fuzz/fuzz_$reader -max_total_time="${ABERLY_FUZZ_IMAGE_SECONDS:-30}" -timeout=10 \
        -rss_limit_mb=4096 -artifact_prefix="$corpus/" -print_final_stats=1 "$corpus" \
        "$seeds/$reader" 2>"$corpus/fuzz.log" || { tail -60 "$corpus/fuzz.log"; exit 1; }
    grep -E '^(Done|stat::number_of_executed_units)' "$corpus/fuzz.log" || true
    rm -rf "$corpus"
done
rm -rf "$seeds"

# The fit's accuracy table runs its first cases only under the sanitizers.
export ABERLY_FIT_QUICK=1
(cd build/asan && ctest --output-on-failure -j "$(nproc)")

unset ABERLY_FIT_QUICK
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release-tests
(cd build/release-tests && ctest --output-on-failure -j "$(nproc)")

# --- Python module and Debian package: begin ---
# scripts/package.sh builds optimised in build/package and makes dist/aberly_<version>_amd64.deb;
# pytest checks that build's Python module against its program (fit_many on a Dask cluster of
# two worker processes among them), then the package's file list, the program and module of an
# unpacked copy, lintian, desktop-file-validate and the manual page, and, as root, the package
# installed with apt-get: its program fits a micrograph and Debian's python3 imports its module.
# The package is removed again however the tests end.
bash scripts/package.sh
deb=$(ls dist/aberly_*_amd64.deb)
if [ "$(id -u)" -eq 0 ]; then
    trap 'apt-get remove -y -qq aberly >/dev/null 2>&1 || true' EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
fi
ABERLY_BUILD_DIR="$PWD/build/package" ABERLY_DEB="$deb" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python
if [ "$(id -u)" -eq 0 ]; then
    apt-get remove -y -qq aberly >/dev/null
    trap - EXIT
fi
# --- Python module and Debian package: end ---

