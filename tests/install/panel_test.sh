#!/usr/bin/env bash
# The installed panel, started offscreen through its link in bin/, finds the rimso.ini installed
# beside the real program when the PAN page reads its speed profiles, and its joystick module
# from below the same folder.
#   panel_test.sh PROBE_MODULE
source "$(dirname "$0")/common.sh"
probe=$1
link=$root/$BINDIR/orbanel
[ -L "$link" ] || fail "$link is not a symbolic link"
expected=$(realpath "$root/$PROGRAM_DIR")/rimso.ini
[ -f "$expected" ] || fail "no rimso.ini in $root/$PROGRAM_DIR"

start_simulated_head 1
mkdir -p "$work/home/Documents"
# Under /usr the loader finds the library itself; a DESTDIR tree needs to be named.
status=0
env -u LD_LIBRARY_PATH HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    QT_QPA_PLATFORM=offscreen VELOMUX_PORTS="$work/ports" \
    LD_LIBRARY_PATH="$root/$LIBDIR" LD_PRELOAD="$probe" \
    timeout 60 "$link" > "$work/panel.log" 2>&1 || status=$?
cat "$work/panel.log"
[ "$status" = 0 ] || fail "the panel run ended with status $status"
grep -q "^probe: PAN page shown$" "$work/panel.log" || fail "the PAN page was not reached"
grep -qx "probe: opened $expected" "$work/panel.log" || fail "the panel did not open $expected"
module=$(realpath "$root/$PROGRAM_DIR")/modules/orbanel-joystick.so
grep -qx "probe: joystick module $module" "$work/panel.log" \
    || fail "the panel did not load its joystick module $module"
others=$(grep "^probe: " "$work/panel.log" | grep -v -x -e "probe: opened $expected" \
    -e "probe: PAN page shown" -e "probe: joystick module $module" || true)
[ -z "$others" ] || fail "the panel looked for rimso.ini elsewhere: $others"
