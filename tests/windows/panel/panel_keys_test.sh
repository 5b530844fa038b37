#!/usr/bin/env bash
# The panel program under Wine with real key presses on the X server of scripts/windows.sh, as a
# Windows operator meets it: Ctrl with the keys of the row of digits recalls the presets (Windows
# numbers its keys otherwise than X11 does: its scan codes 10 to 19 are 9 0 - = Backspace Tab Q W
# E R), and the version entry of the window's system menu, opened with Alt+Space and chosen with
# the menu's keys, opens the version dialog (a screenshot of it in WORK_DIR/version-dialog.png).
#   panel_keys_test.sh WINE PANEL_EXE COM CONTROL_PORT WORK_DIR
# with WINEPREFIX and DISPLAY as scripts/windows.sh sets them, and the head's COM port mapped in
# the prefix.
set -euo pipefail
wine=$1 panel_exe=$2 com=$3 control=$4 work=$5
mkdir -p "$work"
. "$(dirname "$0")/panel_session.sh"

recall() {
    frame 92 "$(printf '%02X' "$1")"
}

open_head 3 "$control"
printf '[CONNECTION]\r\nCONN=0\r\nCOMMPORT=%s\r\n' "$com" >"$(settings_file)"
start_panel Orbanel

# Each shortcut recalls its preset, once.
for preset in $(seq 16); do
    if [ "$preset" -le 10 ]; then
        keys=ctrl+$((preset % 10))
    else
        keys=ctrl+shift+$((preset - 10))
    fi
    xdotool key "$keys"
    expect_requests "$keys" "$(recall "$preset")"
    clear_requests
done
echo "panel_keys_test.sh: Ctrl+1 ... Ctrl+0 and Ctrl+Shift+1 ... Ctrl+Shift+6 recall presets 1 to 16"

# The keys Windows numbers 10 to 19 besides the digits, and Ctrl+Shift past preset 16: nothing.
for keys in ctrl+minus ctrl+equal ctrl+BackSpace ctrl+Tab ctrl+q ctrl+w ctrl+e ctrl+r \
    ctrl+shift+9 ctrl+shift+0 ctrl+shift+7; do
    xdotool key "$keys"
    expect_nothing "$keys"
done
echo "panel_keys_test.sh: Ctrl with - = Backspace Tab Q W E R, Ctrl+Shift+7, 9 and 0 recall nothing"

# The system menu from Alt+Space, its version entry chosen with the menu's keys: the last entry
# is above the first (Wine adds an entry of its own with the same access key, A, before it).
xdotool windowfocus --sync "$panel_window"
xdotool key alt+space
sleep 1
import -window root "$work/system-menu.png"
xdotool key Up Return
about=$(wait_window 'Zandor$')
[ "$(xdotool getwindowname "$about")" = "バージョン情報 Zandor" ] ||
    fail "the version entry opened $(xdotool getwindowname "$about")"
sleep 0.5
import -window root "$work/version-dialog.png"
expect_nothing "the version dialog"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name 'Zandor$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name 'Zandor$' >/dev/null 2>&1 && fail "the version dialog stays"
# The panel has the keyboard again.
xdotool windowfocus --sync "$panel_window"
xdotool key ctrl+2
expect_requests "Ctrl+2 after the version dialog" "$(recall 2)"
echo "panel_keys_test.sh: Alt+Space and the menu's keys open the version dialog from the system menu"

"$wine" taskkill /IM "$(basename "$panel_exe")" >/dev/null 2>&1 || true
for _ in $(seq 50); do
    kill -0 "$panel_pid" 2>/dev/null || break
    sleep 0.2
done
