#!/usr/bin/env bash
# Builds everything and runs every test twice: a plain build, then one under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

for variant in release sanitize; do
    dir=build/$variant
    extra=()
    if [ "$variant" = sanitize ]; then
        extra=(-DCMAKE_BUILD_TYPE=Debug -DORBANEL_SANITIZE=ON -DORBANEL_BUILD_BENCH=OFF)
    else
        extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    fi
    cmake -S . -B "$dir" -G Ninja "${extra[@]}"
    cmake --build "$dir" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
done
