#!/usr/bin/env bash
# Two panels under Wine at once, one per head (--head A on COM_A, --head B on COM_B, each head
# simulated beside Wine), driven with real presses and clicks on the X server of
# scripts/windows.sh: each panel's pad (mouse and keypad) and its Ctrl+digit keys move its own
# head and never the other's (a screenshot of both in WORK_DIR/two-panels.png).
#   panel_heads_test.sh WINE PANEL_EXE COM_A CONTROL_A COM_B CONTROL_B WORK_DIR
# with WINEPREFIX and DISPLAY as scripts/windows.sh sets them, and both heads' COM ports mapped in
# the prefix.
set -euo pipefail
wine=$1 panel_exe=$2 com_a=$3 control_a=$4 com_b=$5 control_b=$6 work=$7
mkdir -p "$work"
. "$(dirname "$0")/panel_session.sh"

right=$(frame 83 04 01)
up=$(frame 83 00 01)
stop_tilt=$(frame 84 00)
stop_pan=$(frame 84 04)
keypad6=85
keypad8=80

# Both panels' connections in the one settings file, each in its head's section.
printf '[CONNECTION A]\r\nCONN=0\r\nCOMMPORT=%s\r\n[CONNECTION B]\r\nCONN=0\r\nCOMMPORT=%s\r\n' \
    "$com_a" "$com_b" >"$(settings_file)"

# Side by side as far as the screen allows: A at the top left, B at the bottom right, their pads
# apart.
open_head 3 "$control_a"
start_panel 'Orbanel \[A\]' --head A
window_a=$panel_window
xdotool windowmove --sync "$window_a" 0 0
open_head 4 "$control_b"
start_panel 'Orbanel \[B\]' --head B
window_b=$panel_window
read -r width height <<<"$(xdotool getdisplaygeometry)"
read -r b_width b_height <<<"$(xdotool getwindowgeometry --shell "$window_b" |
    sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
xdotool windowmove --sync "$window_b" $((width - b_width)) $((height - b_height))
sleep 0.5
import -window root "$work/two-panels.png"
xdotool key Num_Lock

# on_head FD: later checks are about that head.
on_head() {
    head_fd=$1
}
clear_both() {
    on_head 3 && clear_requests
    on_head 4 && clear_requests
}

# drive WINDOW NAME: the panel's pad by mouse and by keypad, and a preset key, as its operator does.
# The head on $head_fd is that panel's.
drive() {
    local window=$1 name=$2 mine=$head_fd other
    other=$((mine == 3 ? 4 : 3))
    clear_both
    # The operator turns to this panel first.
    xdotool windowfocus --sync "$window"
    sleep 0.3
    press_at "$window" 334 269 85 195 34 25
    on_head "$mine" && expect_requests "$name: RIGHT held" "$right"
    xdotool mouseup 1
    expect_requests "$name: RIGHT let go" "$right" "$stop_tilt" "$stop_pan"
    clear_requests
    xdotool keydown $keypad8
    expect_requests "$name: Keypad 8 held" "$up"
    xdotool keyup $keypad8
    expect_requests "$name: Keypad 8 let go" "$up" "$stop_tilt" "$stop_pan"
    clear_requests
    xdotool key ctrl+3
    expect_requests "$name: Ctrl+3" "$(frame 92 03)"
    on_head "$other" && expect_nothing "$name's pad and keys, on the other head"
}
on_head 3 && drive "$window_a" "the panel of head A"
on_head 4 && drive "$window_b" "the panel of head B"
echo "panel_heads_test.sh: each panel's pad, keypad and preset keys move its own head only"
# Num Lock back off, as the X server started and as the next test finds it.
xdotool key Num_Lock


"$wine" taskkill /IM "$(basename "$panel_exe")" >/dev/null 2>&1 || true
for pid in "${panel_pids[@]}"; do
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
done
