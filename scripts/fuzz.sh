#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each one for the given number of seconds (default 600); prints how many inputs each ran.
# New inputs go to <build>/corpus/<target>, findings to <build>/; the seed corpora in
# fuzz/corpus/ are only read. The build folder is build/fuzz unless FUZZ_BUILD_DIR names another.
#
#   scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

seconds=${1:-600}
dir=${FUZZ_BUILD_DIR:-build/fuzz}
targets=(fuzz_response fuzz_profile)

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBANEL_FUZZ=ON -DORBANEL_BUILD_PANEL=OFF -DORBANEL_BUILD_BENCH=OFF \
    -DORBANEL_WERROR="${ORBANEL_WERROR:-OFF}"
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
    work=$dir/corpus/$target
    log=$dir/$target.log
    mkdir -p "$work"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$dir/$target-")
    if [ -f "fuzz/$target.dict" ]; then
        options+=(-dict="fuzz/$target.dict")
    fi
    if ! "$dir/fuzz/$target" "${options[@]}" "$work" "fuzz/corpus/$target" 2> "$log"; then
        tail -n 60 "$log"
        echo "$target: FOUND A FAULT (input saved as $dir/$target-*)" >&2
        exit 1
    fi
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    echo "$target: $runs executions in $seconds s, no finding"
done
