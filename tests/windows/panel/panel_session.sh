# The panel program under Wine, as the operator meets it, for the Wine tests of the panel (sourced
# by them): the simulated heads' control channels, the frames they got, the panel's windows on the
# X server of scripts/windows.sh, and real presses and clicks there. With WINEPREFIX and DISPLAY
# as scripts/windows.sh sets them; the caller sets `wine`, `panel_exe` and `work`.

panel_pids=()
fail() {
    echo "$(basename "$0"): FAILED: $*" >&2
    for pid in "${panel_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    exit 1
}

# open_head FD CONTROL_PORT: the head's control channel on descriptor FD, open for the whole test;
# bash reads a socket byte by byte, so a read takes no more than its line. Later calls speak to
# the head on descriptor $head_fd (the last one opened unless set).
open_head() {
    eval "exec $1<>/dev/tcp/127.0.0.1/$2" || fail "no simulated head on control port $2"
    head_fd=$1
}
head_command() {
    printf '%s\n' "$1" >&"$head_fd"
    local line
    IFS= read -r -t 10 line <&"$head_fd" || return 1
    printf '%s\n' "$line"
}
# The request frames the head got since the last clear, one a line.
requests() {
    local count line
    count=$(head_command requests) || return 1
    [[ $count =~ ^[0-9]+$ ]] || return 1
    for ((i = 0; i < count; i++)); do
        IFS= read -r -t 10 line <&"$head_fd" || return 1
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

# expect_requests WHAT FRAME...: the head got exactly these frames, within five seconds.
expect_requests() {
    local what=$1 expected seen=""
    shift
    expected=$(printf '%s\n' "$@")
    [ $# -gt 0 ] || expected=""
    for _ in $(seq 50); do
        seen=$(requests) || fail "the simulated head did not answer"
        [ "$seen" = "$expected" ] && return 0
        sleep 0.1
    done
    fail "$what: the head got"$'\n'"${seen:-nothing}"$'\n'"instead of"$'\n'"${expected:-nothing}"
}
# expect_nothing WHAT: the head got no frame, also a moment later.
expect_nothing() {
    sleep 0.5
    expect_requests "$1"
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

# The settings file the panels of the prefix share.
settings_file() {
    local documents
    documents=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Documents | head -n1)
    mkdir -p "$documents/Tessaro/Orbanel"
    echo "$documents/Tessaro/Orbanel/setting.ini"
}

# start_panel TITLE [ARGUMENT...]: the panel started with these arguments and connected as the
# operator does it (CONNECT, then OK for the connection its settings offer), its window (named
# TITLE) focused; sets panel_pid and panel_window. Its head is the one on $head_fd. The panel's
# trace goes to $trace when that is set.
start_panel() {
    local title=$1
    shift
    clear_requests
    if [ -n "${trace:-}" ]; then
        rm -f "$trace"
        VELOMUX_TRACE="Z:$trace" "$wine" "$panel_exe" "$@" >>"$work/panel.log" 2>&1 &
    else
        "$wine" "$panel_exe" "$@" >>"$work/panel.log" 2>&1 &
    fi
    panel_pid=$!
    panel_pids+=("$panel_pid")
    panel_window=$(wait_window "^$title\$")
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
