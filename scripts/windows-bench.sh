#!/usr/bin/env bash
# The panel's performance under Wine, measured in one run as bench/operation_bench measures it on
# Linux (a benchmark, not a test: nothing fails on a slow figure):
#   - start-up: orbanel.exe from the start of its process to its first window shown, in turn with
#     a minimal Qt Widgets program built the same way and started from the same folder;
#   - CONNECT over a COM port mapped to the simulated head's paced pseudo-terminal, through the
#     real panel, against the raw exchanges of its frames on the same port.
# Needs what scripts/windows.sh installs and builds (it builds the benchmark's own targets) and a
# window manager (openbox, installed with xprop when missing); runs in a Wine prefix and on an X
# server of its own, and touches no TCP port but the head's own.
#
# scripts/windows-bench.sh [start-up runs (10)] [CONNECT runs (20)]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
startup_runs=${1:-10}
connect_runs=${2:-20}

if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
jobs=$(nproc)
cmake -S . -B build/windows-head -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBANEL_WERROR=ON \
    -DORBANEL_BUILD_PANEL=OFF -DORBANEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows-head -j "$jobs" --target headsim-server
qt_mingw=$(scripts/windows-qt.sh | tail -n1)
cmake -S . -B build/windows-x64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANEL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORBANEL_QT_MINGW="$qt_mingw" >/dev/null
cmake --build build/windows-x64 -j "$jobs" --target wine_bench
if ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends openbox x11-utils
fi

export WINEPREFIX=$root/build/wine-bench-prefix
export HOME=$root/build/wine-bench-home
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME QT_QPA_PLATFORM
rm -rf "$HOME" "$WINEPREFIX"
mkdir -p "$HOME" "$WINEPREFIX"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
head_pid=""
xvfb_pid=""
wm_pid=""
cleanup() {
    for pid in $head_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
# The windows are shown on a private X server with a window manager, as an operator's would be on
# a desktop: there the window manager draws the frames and captions and confirms at once that a
# hidden window is gone. Without one, Wine draws every caption itself and waits up to two seconds
# for a confirmation that never comes each time a window it manages is hidden.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 50); do
    wm_ready && break
    sleep 0.1
done
# Without it every hidden window would cost Wine's two-second wait, and the figures would be that.
if ! wm_ready; then
    echo "windows-bench.sh: the window manager did not start" >&2
    exit 1
fi
wineserver -p >/dev/null 2>&1
"$wine64" wineboot -i >/dev/null 2>&1
scripts/wine-fonts.sh "$wine64"

# The simulated head, paced as a 38400 baud line, as COM7 of the prefix.
com=7
log=$root/build/windows-head/bench-head.log
build/windows-head/headsim/headsim-server --ports-dir "$WINEPREFIX/dosdevices" --com "$com" \
    --tcp-port 0 --control-port 0 --paced --quiet >"$log" 2>&1 &
head_pid=$!
for _ in $(seq 50); do
    grep -q "control on" "$log" && break
    sleep 0.1
done
control=$(sed -n 's/.*control on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
if [ -z "$control" ]; then
    echo "windows-bench.sh: the simulated head did not start:" >&2
    cat "$log" >&2
    exit 1
fi

# --- start-up -------------------------------------------------------------------------------------
folder=build/windows-x64/startup-folder
# Milliseconds from the start of the program to the probe's "shown", on this side's clock (Wine's
# own clock does not start where the host's does). The probe ends the program.
time_to_shown() {
    local start line end
    start=$EPOCHREALTIME
    # Wine hands the host's QT_ variables to a Windows program only when named WINEQT_.
    coproc shown_program {
        WINEQT_QPA_GENERIC_PLUGINS=startupprobe exec "$wine64" "$1" 2>/dev/null
    }
    if ! read -r -t 60 -u "${shown_program[0]}" line || [ "$line" != shown ]; then
        kill "$shown_program_PID" 2>/dev/null || true
        echo "windows-bench.sh: $1 did not report its window shown" >&2
        exit 1
    fi
    end=$EPOCHREALTIME
    wait "$shown_program_PID" || true
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}
# Once each first, so that neither pays alone for the prefix's first start of a program.
time_to_shown "$folder/orbanel.exe" >/dev/null
time_to_shown "$folder/startup_minimal.exe" >/dev/null
panel_times=()
minimal_times=()
for run in $(seq "$startup_runs"); do
    # In turn, each first every other time, so that neither always finds the caches warm.
    if [ $((run % 2)) -eq 1 ]; then
        panel_times+=("$(time_to_shown "$folder/orbanel.exe")")
        minimal_times+=("$(time_to_shown "$folder/startup_minimal.exe")")
    else
        minimal_times+=("$(time_to_shown "$folder/startup_minimal.exe")")
        panel_times+=("$(time_to_shown "$folder/orbanel.exe")")
    fi
done
mean() { tr ' ' '\n' <<<"$*" | awk '{ s += $1; n++ } END { printf "%.1f", s / n }'; }
panel_ms=$(mean "${panel_times[@]}")
minimal_ms=$(mean "${minimal_times[@]}")
echo "windows-bench.sh: start-up ($startup_runs runs each): orbanel.exe $panel_ms ms, minimal Qt" \
    "program $minimal_ms ms, ratio $(awk -v p="$panel_ms" -v m="$minimal_ms" \
        'BEGIN { printf "%.3f", p / m }')"
echo "windows-bench.sh: orbanel.exe runs: ${panel_times[*]}"
echo "windows-bench.sh: minimal runs: ${minimal_times[*]}"

# --- CONNECT --------------------------------------------------------------------------------------
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
result=$(VELOMUX_TEST_COM=$com VELOMUX_TEST_CONTROL_PORT=$control \
    WINEPATH="Z:$qt_mingw/bin;Z:$gcc_dir;Z:/usr/x86_64-w64-mingw32/lib" \
    "$wine64" build/windows-x64/bench/windows/connect_wine_bench.exe "$connect_runs")
echo "windows-bench.sh: $result"
