#!/usr/bin/env bash
# The bash completion offers what velomuxctl takes: every command of its --help, and the words
# each command takes next.
# usage: completion_test.sh COMPLETION_SCRIPT VELOMUXCTL
set -u
. "$1"
tool=$2
failures=0

complete_line() {  # the completions of a command line whose last word is being typed
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velomuxctl
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # line, expected completions (sorted, space separated)
    local got
    got=$(complete_line "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' completes to '$got', expected '$2'"
        failures=$((failures + 1))
    fi
}

expect "velomuxctl mo" "move"
expect "velomuxctl --lan 127.0.0.1 move up" "up up-left up-right"
expect "velomuxctl --com 2 --json preset 3 " "clear set"
expect "velomuxctl autopilot " "load run save show stop"
expect "velomuxctl speed tilt " "1 2 3 4"
expect "velomuxctl position set " "pan tilt"
expect "velomuxctl --j" "--json"
expect "velomuxctl --v" "--version"
expect "velomuxctl sync o" "off on"

# Every command the tool lists, and nothing else.
listed=$("$tool" --help | sed -n '/^Commands:/,$p' | awk 'NR > 1 {print $1}' | sort -u | tr '\n' ' ')
offered=$(complete_line "velomuxctl " | tr ' ' '\n' | grep -v '^help$' | sort -u | tr '\n' ' ')
if [[ $listed != "$offered" ]]; then
    echo "FAIL: --help lists '$listed' but completion offers '$offered'"
    failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] && echo "completion: all passed"
exit $((failures > 0))
