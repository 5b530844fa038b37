#!/usr/bin/env bash
# Checks the formatting of every C++ file, then builds everything with warnings as errors and
# runs every test twice: a plain build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer. Then the Debian packages, the link library's tests under
# ThreadSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The files git tracks, formatted as .clang-format says; prints what differs.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Warnings are errors here and in every build this script starts (scripts/fuzz.sh too).
export ORBANEL_WERROR=ON

for variant in release sanitize; do
    dir=build/$variant
    extra=()
    if [ "$variant" = sanitize ]; then
        extra=(-DCMAKE_BUILD_TYPE=Debug -DORBANEL_SANITIZE=ON -DORBANEL_BUILD_BENCH=OFF)
    else
        extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    fi
    cmake -S . -B "$dir" -G Ninja -DORBANEL_WERROR=ON "${extra[@]}"
    cmake --build "$dir" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
done

# The Debian packages, made from the release build and checked unpacked (never installed).
scripts/package.sh build/release
tests/packaging/packages_test.sh build/release

# ThreadSanitizer (clang) over the link library's tests. Only the static library is linked:
# clang leaves the sanitizer runtime out of shared objects, and the shared library's link
# refuses undefined symbols.
dir=build/tsan
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBANEL_WERROR=ON -DORBANEL_TSAN=ON -DORBANEL_BUILD_PANEL=OFF -DORBANEL_BUILD_BENCH=OFF
cmake --build "$dir" -j "$jobs" --target velomux_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$dir/tests/velomux/velomux_tests"

# Every fuzz target for a short, bounded time; scripts/fuzz.sh alone runs them long.
scripts/fuzz.sh 20

# The link library cross-built for Windows and tested under Wine.
scripts/windows.sh
