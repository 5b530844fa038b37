#!/usr/bin/env bash
# The link library on Windows: installs the MinGW-w64 cross compilers and Wine, cross-builds
# velomux.dll for x64 and x86 into build/windows-x64 and build/windows-x86 (with the panel's parts
# that need no Qt: the settings writer and the joystick module), checks what each DLL exports and
# imports, and runs the Windows tests under Wine against the simulated head running natively (TCP
# on 127.0.0.1, and COM5 mapped to the head's pseudo-terminal in the prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

stage_start=$SECONDS
stage() {
    echo "windows.sh: $1 took $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

# --- packages -------------------------------------------------------------------------------
packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64 googletest cmake ninja-build g++
)
# 32-bit Windows programs run on Wine's 32-bit half, which needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt_update_needed=1
fi
packages+=(wine32:i386)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ -n "${apt_update_needed:-}" ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
stage "install"

# --- builds -----------------------------------------------------------------------------------
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
jobs=$(nproc)
cmake -S . -B build/windows-head -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBANEL_WERROR=ON \
    -DORBANEL_BUILD_PANEL=OFF -DORBANEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows-head -j "$jobs" --target headsim-server
for arch in x64 x86; do
    toolchain=cmake/mingw-w64-$([ $arch = x64 ] && echo x86_64 || echo i686).cmake
    cmake -S . -B build/windows-$arch -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANEL_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
    cmake --build build/windows-$arch -j "$jobs"
done
stage "cross-build"

# --- exports and imports ------------------------------------------------------------------------
# Exactly the thirty names of exports.list, undecorated, at their ordinals; imports from system
# DLLs only (no MinGW runtime beside the DLL).
expected=$(grep -E '^[0-9]+ ' velomux/exports.list | sort -n)
for arch in x64 x86; do
    dll=build/windows-$arch/velomux/velomux.dll
    dump=$(objdump -p "$dll")
    base=$(sed -n 's/^Ordinal Base[[:space:]]*//p' <<<"$dump" | head -n1)
    exported=$(awk -v base="$base" '
        /\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
        table && /^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+[A-Za-z_@0-9]+$/ {
            gsub(/[][]/, " "); print $1 + base, $2; next }
        table && NF == 0 { table = 0 }' <<<"$dump" | sort -n)
    if [ "$exported" != "$expected" ]; then
        echo "windows.sh: $dll does not export exactly exports.list:" >&2
        diff <(echo "$expected") <(echo "$exported") >&2 || true
        exit 1
    fi
    imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
    for name in $imports; do
        case $name in
        kernel32.dll | msvcrt.dll | ws2_32.dll | advapi32.dll | ntdll.dll) ;;
        *)
            echo "windows.sh: $dll imports $name, which is not a system DLL" >&2
            exit 1
            ;;
        esac
    done
    echo "windows.sh: $dll exports the 30 names at ordinals 1..30; imports $(echo $imports)"
done
# A program built against the x86 import library imports the undecorated names.
program_imports=$(objdump -p build/windows-x86/tests/windows/velomux_dll_tests.exe)
if ! grep -qE '^[[:space:]]+[0-9]+[[:space:]]+[0-9]+[[:space:]]+PTZ_GetLastError$' \
    <<<"$program_imports"; then
    echo "windows.sh: the x86 import library does not bind PTZ_GetLastError by its plain name" >&2
    exit 1
fi
# 32-bit programs do not run on every machine (see the x86 tests below); the x86 DLL's calling
# convention is checked without running it.
scripts/x86-stdcall-check.sh build/windows-x86/velomux/velomux.dll velomux/include/velomux.h \
    velomux/exports.list
stage "export check"

# --- Wine ---------------------------------------------------------------------------------------
export WINEPREFIX=$root/build/wine-prefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wine32=/usr/lib/wine/wine
rm -rf "$WINEPREFIX"
head_pid=""
cleanup() {
    [ -z "$head_pid" ] || kill "$head_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
"$wine64" wineboot -i >/dev/null 2>&1
stage "wine prefix"

# The head maps its pseudo-terminal as COM5 straight into the prefix's device folder.
head_log=$root/build/windows-head/head.log
build/windows-head/headsim/headsim-server --ports-dir "$WINEPREFIX/dosdevices" --com 5 \
    --tcp-port 0 --control-port 0 --quiet >"$head_log" 2>&1 &
head_pid=$!
for _ in $(seq 50); do
    grep -q "control on" "$head_log" && break
    sleep 0.1
done
export VELOMUX_TEST_COM=5
VELOMUX_TEST_TCP_PORT=$(sed -n 's/.*TCP on 127.0.0.1:\([0-9]*\).*/\1/p' "$head_log")
VELOMUX_TEST_CONTROL_PORT=$(sed -n 's/.*control on 127.0.0.1:\([0-9]*\).*/\1/p' "$head_log")
export VELOMUX_TEST_TCP_PORT VELOMUX_TEST_CONTROL_PORT
if [ -z "$VELOMUX_TEST_TCP_PORT" ] || [ -z "$VELOMUX_TEST_CONTROL_PORT" ]; then
    echo "windows.sh: the simulated head did not start:" >&2
    cat "$head_log" >&2
    exit 1
fi

run_tests() {
    local loader=$1 dir=$2
    "$loader" "$dir/velomux_dll_tests.exe"
    "$loader" "$dir/velomux_wine_tests.exe"
    # The panel's parts that need no Qt: the settings writer, the joystick module and its loader.
    "$loader" "$dir/support_wine_tests.exe"
    "$loader" "$dir/joystick_wine_tests.exe"
}
run_tests "$wine64" build/windows-x64/tests/windows
stage "x64 tests"

# 32-bit Linux programs (Wine's 32-bit half) do not run on every kernel: some virtual machines
# leave out 32-bit support. There only the build and the export checks above cover x86.
if "$wine32" --version >/dev/null 2>&1; then
    run_tests "$wine32" build/windows-x86/tests/windows
    stage "x86 tests"
else
    echo "windows.sh: this kernel does not run 32-bit programs; x86 tests not run under Wine"
fi
