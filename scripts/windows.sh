#!/usr/bin/env bash
# Windows: installs the MinGW-w64 cross compilers, Wine and NSIS, builds Qt for Windows once
# (scripts/windows-qt.sh, cached outside the tree), cross-builds velomux.dll for x64 and x86 (with
# the panel's parts that need no Qt: the settings writer and the joystick module) and the panel for
# x64 into build/windows-x64 and build/windows-x86, checks what each DLL exports and imports, and
# runs the Windows tests under Wine against the simulated head running natively (TCP on
# 127.0.0.1, and a COM port mapped to the head's pseudo-terminal in the prefix). Then the panel's
# installer: installed silently with the operator's manual, started on a private X server
# (screenshots at 96 and 144 DPI in build/windows-x64/orbanel-installed-96dpi.png and
# -144dpi.png), ended, and uninstalled. Every window of the panel is laid out under three fonts at
# both DPI (pictures of each in build/windows-x64/window-fit/). Last, the real panel under a held
# motion: the system menu opened with Alt+Space, and the end of the session; the keys as Windows
# numbers them and the version entry of the system menu; two panels on two heads at once.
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
    wine wine64 googletest cmake ninja-build g++ nsis fonts-ipafont-gothic fonts-wine xvfb xauth
    imagemagick cmark-gfm python3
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
# Qt for the x64 panel: built on the first run (about 40 to 60 minutes), then taken from the cache.
qt_mingw=$(scripts/windows-qt.sh | tail -n1)
stage "Qt for Windows"
for arch in x64 x86; do
    toolchain=cmake/mingw-w64-$([ $arch = x64 ] && echo x86_64 || echo i686).cmake
    qt=()
    [ $arch = x86 ] || qt=(-DORBANEL_QT_MINGW="$qt_mingw")
    cmake -S . -B build/windows-$arch -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANEL_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${qt[@]}" >/dev/null
    cmake --build build/windows-$arch -j "$jobs"
done
# The panel's runnable folder is part of the build; its zip and installer are made from it.
cmake --build build/windows-x64 --target orbanel_zip orbanel_installer
for made in orbanel/orbanel.exe orbanel/velomux.dll orbanel/platforms/qwindows.dll \
    orbanel/modules/orbanel-joystick.dll orbanel/rimso.ini orbanel-1.0-x64.zip \
    orbanel-1.0-setup-x64.exe; do
    if [ ! -f "build/windows-x64/$made" ]; then
        echo "windows.sh: build/windows-x64/$made was not made" >&2
        exit 1
    fi
done
stage "cross-build"

# --- exports and imports ------------------------------------------------------------------------
# Exactly the names of exports.list (the thirty PTZ_ functions and the head handles),
# undecorated, at their ordinals; imports from system DLLs only (no MinGW runtime beside the DLL).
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
    echo "windows.sh: $dll exports the $(wc -l <<<"$expected") names of exports.list at their" \
        "ordinals; imports $(echo $imports)"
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
# The prefix links its documents folder to the one in HOME: a private HOME keeps the tests away
# from the user's own settings.
export HOME=$root/build/wine-home
unset XDG_DOCUMENTS_DIR XDG_CONFIG_HOME
rm -rf "$HOME"
mkdir -p "$HOME"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wine32=/usr/lib/wine/wine
rm -rf "$WINEPREFIX"
head_pids=()
xvfb_pid=""
cleanup() {
    for pid in "${head_pids[@]}" $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
# The panel's windows are real Windows windows, which Wine shows on a private X server. It runs
# before the prefix is made: the desktop process that wineboot starts serves every later program,
# and it takes the display it was started with. Large enough for the panel
# at 144 DPI.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
# A persistent Wine server: one that ends itself a moment after its last program leaves can
# refuse the next program while it shuts down ("recvmsg: Connection reset by peer").
mkdir -p "$WINEPREFIX"
wineserver -p
"$wine64" wineboot -i >/dev/null 2>&1
scripts/wine-fonts.sh "$wine64"
# Font smoothing as Windows has it out of the box (ClearType). Wine's default, no smoothing, draws
# the toolkit's glyphs without their leftmost column at some sizes ("OK" as "ↄK", "L" as "_").
desktop_key='HKCU\Control Panel\Desktop'
"$wine64" reg add "$desktop_key" /v FontSmoothing /t REG_SZ /d 2 /f >/dev/null
"$wine64" reg add "$desktop_key" /v FontSmoothingType /t REG_DWORD /d 2 /f >/dev/null
# set_dpi N: the prefix's screen DPI, as the display settings set it; read by each program as it
# starts.
set_dpi() {
    "$wine64" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}
set_dpi 96
stage "wine prefix"

# start_head NAME COM TCP_PORT: a simulated head that maps its pseudo-terminal as COM<COM>
# straight into the prefix's device folder; sets head_tcp and head_control to its ports.
start_head() {
    local log=$root/build/windows-head/$1.log
    build/windows-head/headsim/headsim-server --ports-dir "$WINEPREFIX/dosdevices" --com "$2" \
        --tcp-port "$3" --control-port 0 --quiet >"$log" 2>&1 &
    head_pids+=($!)
    for _ in $(seq 50); do
        grep -q "control on" "$log" && break
        sleep 0.1
    done
    head_tcp=$(sed -n 's/.*TCP on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    head_control=$(sed -n 's/.*control on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    if [ -z "$head_tcp" ] || [ -z "$head_control" ]; then
        echo "windows.sh: the simulated head ($1) did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
}
start_head head 5 0
export VELOMUX_TEST_COM=5 VELOMUX_TEST_TCP_PORT=$head_tcp VELOMUX_TEST_CONTROL_PORT=$head_control

# wine_test LOADER PROGRAM [ARGUMENTS]: one test program under Wine, within a bound (a program
# that crashes is handed to Wine's debugger, which may wait for ever instead of ending it). Now
# and then Wine itself fails a thread as it starts, before that thread has run anything ("wine
# client error:0: recvmsg: Connection reset by peer", seen while the machine is loaded); a
# program that failed so, and only so, is run once more, and the log says it.
wine_test() {
    local errors=$root/build/wine-test-errors.txt status
    for attempt in 1 2; do
        status=0
        timeout 600 "$@" 2>"$errors" || status=$?
        cat "$errors" >&2
        if [ "$status" -eq 0 ] || [ "$attempt" -eq 2 ] ||
            ! grep -q '^wine client error:0: ' "$errors"; then
            return "$status"
        fi
        echo "windows.sh: Wine failed a thread of $(basename "$2") as it started (status" \
            "$status); running the program once more" >&2
    done
}

# run_tests LOADER FOLDER HANG_UP_COM
run_tests() {
    local loader=$1 dir=$2
    wine_test "$loader" "$dir/velomux_dll_tests.exe"
    wine_test "$loader" "$dir/velomux_wine_tests.exe"
    # Two programs want one COM port.
    wine_test "$loader" "$dir/velomux_port_lock_wine_tests.exe"
    # The frame trace: on a pipe nobody reads (its own standard error), its targets and events.
    # The serial line's hang-up needs a head of its own: a line the head has closed stays closed.
    start_head "hang-up-com$3" "$3" 0
    wine_test env VELOMUX_TEST_HANGUP_COM="$3" VELOMUX_TEST_HANGUP_CONTROL_PORT="$head_control" \
        "$loader" "$dir/velomux_trace_wine_tests.exe"
    # The panel's parts that need no Qt: the settings writer, the joystick module and its loader.
    wine_test "$loader" "$dir/support_wine_tests.exe"
    wine_test "$loader" "$dir/joystick_wine_tests.exe"
}
run_tests "$wine64" build/windows-x64/tests/windows 8
stage "x64 tests"

# 32-bit Linux programs (Wine's 32-bit half) do not run on every kernel: some virtual machines
# leave out 32-bit support. There only the build and the export checks above cover x86.
if "$wine32" --version >/dev/null 2>&1; then
    run_tests "$wine32" build/windows-x86/tests/windows 10
    stage "x86 tests"
else
    echo "windows.sh: this kernel does not run 32-bit programs; x86 tests not run under Wine"
fi

# --- the panel ------------------------------------------------------------------------------------
# Its own head, on COM6 and on TCP port 2000, where the panel's LAN connection always goes.
start_head panel-head 6 2000
panel_control=$head_control
panel_env=(VELOMUX_TEST_COM=6 VELOMUX_TEST_TCP_PORT="$head_tcp"
    VELOMUX_TEST_CONTROL_PORT="$head_control")
# The test program finds Qt's and the C++ runtime's DLLs where they were built and installed.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
dll_path="Z:$qt_mingw/bin;Z:$gcc_dir;Z:/usr/x86_64-w64-mingw32/lib"
(
    export "${panel_env[@]}" WINEPATH="$dll_path"
    wine_test "$wine64" build/windows-x64/tests/windows/panel/orbanel_wine_tests.exe
)
stage "panel tests"

# Every window under three fonts at 96 and 144 DPI: captions and fields fit their controls. The
# pictures of the windows stay in build/windows-x64/window-fit/ to be looked at.
rm -rf build/windows-x64/window-fit
for dpi in 96 144; do
    set_dpi "$dpi"
    (
        export WINEPATH="$dll_path" ORBANEL_FIT_SHOTS="Z:$root/build/windows-x64/window-fit"
        wine_test "$wine64" build/windows-x64/tests/windows/panel/fit/orbanel_fit_wine_tests.exe
    )
done
set_dpi 96
stage "window fit"

# The installer, silent, per machine; the installed panel on a private X server, ended by the
# close request that Windows sends a closing program; then the uninstaller.
"$wine64" build/windows-x64/orbanel-1.0-setup-x64.exe /S
installed="$WINEPREFIX/drive_c/Program Files/Tessaro/Orbanel"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orbanel"
for file in orbanel.exe velomux.dll platforms/qwindows.dll rimso.ini uninstall.exe; do
    if [ ! -f "$installed/$file" ]; then
        echo "windows.sh: the installer did not install $file" >&2
        exit 1
    fi
done
if [ ! -f "$start_menu/Orbanel.lnk" ]; then
    echo "windows.sh: the installer made no Start-menu entry" >&2
    exit 1
fi
# The operator's manual: an HTML page with the panel's chapters and every image it shows, and a
# Start-menu entry that opens it.
manual=$installed/manual.html
for chapter in "The control panel" "The control panel on Windows"; do
    if ! grep -q "<h2 id=\"[^\"]*\">$chapter</h2>" "$manual" 2>/dev/null; then
        echo "windows.sh: the installed manual has no chapter \"$chapter\"" >&2
        exit 1
    fi
done
if ! grep -q '^<!DOCTYPE html>' "$manual" || ! grep -q '<title>Orbanel manual</title>' "$manual"; then
    echo "windows.sh: the installed manual.html is not the manual's HTML page" >&2
    exit 1
fi
images=$(grep -o '<img src="[^"]*"' "$manual" | sed 's/<img src="//; s/"$//')
if [ -z "$images" ]; then
    echo "windows.sh: the installed manual shows no image" >&2
    exit 1
fi
for image in $images; do
    if [ ! -f "$installed/$image" ]; then
        echo "windows.sh: the installed manual shows $image, which was not installed" >&2
        exit 1
    fi
done
if ! strings -e l "$start_menu/Orbanel manual.lnk" 2>/dev/null | grep -qi 'manual\.html$'; then
    echo "windows.sh: the installer made no Start-menu entry for the manual" >&2
    exit 1
fi
for dpi in 96 144; do
    set_dpi "$dpi"
    shot=$root/build/windows-x64/orbanel-installed-${dpi}dpi.png
    "$wine64" "C:\\Program Files\\Tessaro\\Orbanel\\orbanel.exe" &
    panel_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Orbanel' 2>/dev/null | head -n1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "windows.sh: the installed panel showed no window at $dpi DPI" >&2
        exit 1
    fi
    sleep 2
    # The panel's window alone (Xvfb has no window manager, so no frame): what README shows.
    import -window "$window" "$shot"
    "$wine64" taskkill /IM orbanel.exe >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        kill -0 "$panel_pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$panel_pid" 2>/dev/null; then
        echo "windows.sh: the installed panel did not end when asked to close" >&2
        exit 1
    fi
    wait "$panel_pid" || true
    # The panel's window is not blank: it draws its buttons and their captions.
    colours=$(convert "$shot" -format %k info:)
    if [ "$colours" -lt 16 ]; then
        echo "windows.sh: the screenshot of the installed panel shows $colours colours" >&2
        exit 1
    fi
done
set_dpi 96
# The operator's settings stay when the program goes.
documents=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Documents | head -n1)
settings="$documents/Tessaro/Orbanel/setting.ini"
mkdir -p "$(dirname "$settings")"
printf '[CONNECTION]\nCONN=0\nCOMMPORT=6\n' >"$settings"
"$wine64" "C:\\Program Files\\Tessaro\\Orbanel\\uninstall.exe" /S
# The uninstaller copies itself away and returns at once; its copy does the work.
for _ in $(seq 100); do
    [ -e "$installed" ] || [ -e "$start_menu" ] || break
    sleep 0.2
done
if [ -e "$installed" ] || [ -e "$start_menu" ]; then
    echo "windows.sh: the uninstaller left something behind:" >&2
    find "$installed" "$start_menu" >&2 2>/dev/null || true
    exit 1
fi
if [ ! -f "$settings" ]; then
    echo "windows.sh: the uninstaller removed the operator's setting.ini" >&2
    exit 1
fi
stage "installer"

# The panel's keys as Windows numbers them, and the version entry of its system menu, by real key
# presses on the private X server.
tests/windows/panel/panel_keys_test.sh "$wine64" build/windows-x64/orbanel/orbanel.exe 6 \
    "$panel_control" "$root/build/windows-x64/keys"
stage "panel keys"
# Two panels at once, one per head: a second simulated head on COM7 beside the panel's own.
start_head second-head 7 0
tests/windows/panel/panel_heads_test.sh "$wine64" build/windows-x64/orbanel/orbanel.exe 6 \
    "$panel_control" 7 "$head_control" "$root/build/windows-x64/heads"
stage "two panels"
# The panel's endings that only Windows brings, driven by real key presses on the private X
# server: the system menu under a held key, and the end of the session. Last, because
# wineboot --end-session ends every program of the prefix that has a window.
tests/windows/panel/panel_endings_test.sh "$wine64" build/windows-x64/orbanel/orbanel.exe 6 \
    "$panel_control" "$root/build/windows-x64/endings"
stage "panel endings"
