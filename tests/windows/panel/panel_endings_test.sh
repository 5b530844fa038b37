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
panel_pid=""

fail() {
    echo "panel_endings_test.sh: FAILED: $*" >&2
    if [ -n "$panel_pid" ]; then
        kill "$panel_pid" 2>/dev/null || true
    fi
    exit 1
}

# The head's control channel, open for the whole test; bash reads a socket byte by byte, so a
# read takes no more than its line.
exec 3<>"/dev/tcp/127.0.0.1/$control" || fail "no simulated head on control port $control"
head_command() {
    printf '%s\n' "$1" >&3
    local line
    IFS= read -r -t 10 line <&3 || return 1
    printf '%s\n' "$line"
}
# The request frames the head got since the last clear, one a line.
requests() {
    local count line
    count=$(head_command requests) || return 1
    [[ $count =~ ^[0-9]+$ ]] || return 1
    for ((i = 0; i < count; i++)); do
        IFS= read -r -t 10 line <&3 || return 1
        printf '%s\n' "$line"
    done
}
clear_requests() {
    [ "$(head_command clear)" = ok ] || fail "the simulated head did not clear its requests"
}

# A request frame as the head logs it: frame CODE PAYLOAD..., in hexadecimal.
frame() {
    local bytes=(02 80 00 "$1" "$(printf '%02X' $(($# - 1)))" "${@:2}" 03) sum=0 byte
    for byte in "${bytes[@]}"; do
        sum=$((sum ^ 16#$byte))
    done
    echo "${bytes[*]} $(printf '%02X' "$sum")"
}
right=$(frame 83 04 01)
up=$(frame 83 00 01)
stop_tilt=$(frame 84 00)
stop_pan=$(frame 84 04)

# expect_requests WHAT FRAME...: the head got exactly these frames, within five seconds.
expect_requests() {
    local what=$1 expected seen=""
    shift
    expected=$(printf '%s\n' "$@")
    for _ in $(seq 50); do
        seen=$(requests) || fail "the simulated head did not answer"
        [ "$seen" = "$expected" ] && return 0
        sleep 0.1
    done
    fail "$what: the head got"$'\n'"${seen:-nothing}"$'\n'"instead of"$'\n'"$expected"
}

# The window named by the anchored pattern, once it is shown and stays where it is (a dialog is
# shown where its owner is, then moved to its middle).
window_origin() {
    xdotool getwindowgeometry --shell "$1" | sed -n 's/^\([XY]\)=//p' | tr '\n' ' '
}
wait_window() {
    local window="" origin now
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$window" ] &&
            break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window named $1 came"
    origin=$(window_origin "$window")
    for _ in $(seq 50); do
        sleep 0.1
        now=$(window_origin "$window")
        [ "$now" = "$origin" ] && break
        origin=$now
    done
    echo "$window"
}
# press_at WINDOW TEMPLATE_WIDTH TEMPLATE_HEIGHT X Y WIDTH HEIGHT: the left button pressed in the
# middle of the control at that template position. Dialog units follow the window's font, so
# they are read off the window's size against its template's; click: pressed and let go.
press_at() {
    local x y width height
    read -r x y <<<"$(window_origin "$1")"
    read -r width height <<<"$(xdotool getwindowgeometry --shell "$1" |
        sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' ')"
    x=$((x + (2 * $4 + $6) * width / (2 * $2)))
    y=$((y + (2 * $5 + $7) * height / (2 * $3)))
    xdotool mousemove --sync "$x" "$y" mousedown 1
}
click() {
    press_at "$@"
    xdotool mouseup 1
}
# Keys by their codes on the X server: the keypad's 6 and 8 (Num Lock on: the digits).
keypad6=85
keypad8=80

# The panel started and connected to COM<com> as the operator does it, its window focused.
start_panel() {
    local documents
    documents=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Documents | head -n1)
    mkdir -p "$documents/Tessaro/Orbanel"
    printf '[CONNECTION]\r\nCONN=0\r\nCOMMPORT=%s\r\n' "$com" >"$documents/Tessaro/Orbanel/setting.ini"
    rm -f "$trace"
    clear_requests
    VELOMUX_TRACE="Z:$trace" "$wine" "$panel_exe" >"$work/panel.log" 2>&1 &
    panel_pid=$!
    panel_window=$(wait_window '^Orbanel$')
    click "$panel_window" 334 269 7 7 50 25
    click "$(wait_window '^CONNECTION SELECT$')" 186 90 129 7 50 14
    # The speed levels, the synchronisation mode and the preset labels are read; the controls
    # are enabled right after the last answer.
    for _ in $(seq 100); do
        [ "$(requests | wc -l)" -ge 4 ] && break
        sleep 0.1
    done
    sleep 0.3
    clear_requests
    xdotool windowfocus --sync "$panel_window"
}

start_panel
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
panel_pid=""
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
