#!/usr/bin/env bash
# The panel program under Wine, on the X server of scripts/windows.sh, while the operator holds a
# motion of the simulated head that runs natively beside it, with real key presses and clicks on
# that server: the window's system menu opened with Alt+Space under a held key takes the keyboard
# (the hold ends with the stops, and the arrows work again once the menu is closed), and the end
# of the Windows session under a mouse hold (wineboot --end-session: WM_QUERYENDSESSION and
# WM_ENDSESSION to each window, then the process ended without its event loop returning). Each
# time the head gets the stops, tilt then pan; on the session's end the link library's trace in
# the panel's process shows the link closed after them, before the process was ended.
#   panel_endings_test.sh WINE PANEL_EXE COM CONTROL_PORT WORK_DIR
# with WINEPREFIX and DISPLAY as scripts/windows.sh sets them, and the head's COM port mapped in
# the prefix.
set -euo pipefail
wine=$1 panel_exe=$2 com=$3 control=$4 work=$5
mkdir -p "$work"
trace=$work/endings.trace
. "$(dirname "$0")/panel_session.sh"

open_head 3 "$control"
right=$(frame 83 04 01)
up=$(frame 83 00 01)
stop_tilt=$(frame 84 00)
stop_pan=$(frame 84 04)
# Keys by their codes on the X server: the keypad's 6 and 8 (Num Lock on: the digits).
keypad6=85
keypad8=80

printf '[CONNECTION]\r\nCONN=0\r\nCOMMPORT=%s\r\n' "$com" >"$(settings_file)"
start_panel Orbanel
xdotool key Num_Lock

# The system menu opened with Alt+Space under a held keypad key: the menu takes the keyboard,
# and the key's release inside it never reaches the panel.
xdotool keydown $keypad6
expect_requests "Keypad 6 held" "$right"
xdotool key alt+space
expect_requests "the system menu opened under a held Keypad 6" "$right" "$stop_tilt" "$stop_pan"
xdotool keyup $keypad6
xdotool key Escape
sleep 0.5
clear_requests
xdotool keydown $keypad8
expect_requests "Keypad 8 held once the system menu closed" "$up"
xdotool keyup $keypad8
expect_requests "Keypad 8 let go once the system menu closed" "$up" "$stop_tilt" "$stop_pan"
echo "panel_endings_test.sh: the system menu (Alt+Space) ends a held key's motion"

# The end of the session while the mouse holds RIGHT.
clear_requests
press_at "$panel_window" 334 269 85 195 34 25
expect_requests "RIGHT held" "$right"
timeout 60 "$wine" wineboot --end-session || fail "wineboot --end-session failed"
xdotool mouseup 1
for _ in $(seq 50); do
    kill -0 "$panel_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$panel_pid" 2>/dev/null && fail "the panel runs on after the end of the session"
panel_pids=()
expect_requests "the end of the session under a held RIGHT" "$right" "$stop_tilt" "$stop_pan"
# The trace from the motion's start on (each line: time, thread, event): the stops, then the
# link closed.
[ -f "$trace" ] || fail "the panel wrote no trace to $trace"
events=$(tr -d '\r' <"$trace" | sed -n 's/^[^ ]* [^ ]* \(request .*\|close\)$/\1/p' |
    awk -v start="request $right" '$0 == start { n = 0 } { line[n++] = $0 }
        END { for (i = 0; i < n; i++) print line[i] }')
expected=$(printf '%s\n' "request $right" "request $stop_tilt" "request $stop_pan" close)
[ "$events" = "$expected" ] ||
    fail "the end of the session: the trace shows"$'\n'"${events:-nothing}"$'\n'"instead of"$'\n'"$expected"
echo "panel_endings_test.sh: the end of the session stops a held motion, then closes the link"
