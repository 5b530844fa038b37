# bash completion for velomuxctl
# Installed as share/bash-completion/completions/velomuxctl, or sourced: . velomuxctl.bash

_velomuxctl() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        COMPREPLY=()
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }

    local commands="info settings status position pt-position move stop home preset labels speed
        sync ir reset initialize autoreturn autopilot mem commit help"
    local options="--com --device --lan --json --trace --help --version"

    case $prev in
        --com)
            COMPREPLY=($(compgen -W "$(seq 1 16)" -- "$cur"))
            return
            ;;
        --device)
            COMPREPLY=($(compgen -f -- "${cur:-/dev/tty}"))
            return
            ;;
        --lan)
            return
            ;;
    esac

    # The command is the first word that is neither an option nor an option's value.
    local i command="" at=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --com | --device | --lan) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                at=$i
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local n=$((cword - at)) first=${words[at + 1]}
    case $command in
        help)
            ((n == 1)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            ;;
        move)
            ((n == 1)) && COMPREPLY=($(compgen -W "up down left right up-left up-right down-left
                down-right" -- "$cur"))
            ;;
        home)
            ((n == 1)) && COMPREPLY=($(compgen -W "set clear" -- "$cur"))
            ;;
        preset)
            if ((n == 1)); then
                COMPREPLY=($(compgen -W "$(seq 1 16)" -- "$cur"))
            elif ((n == 2)); then
                COMPREPLY=($(compgen -W "set clear" -- "$cur"))
            fi
            ;;
        speed)
            if ((n == 1)); then
                COMPREPLY=($(compgen -W "pan tilt" -- "$cur"))
            elif ((n == 2)); then
                COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur"))
            fi
            ;;
        sync | ir)
            ((n == 1)) && COMPREPLY=($(compgen -W "on off" -- "$cur"))
            ;;
        position)
            if ((n == 1)); then
                COMPREPLY=($(compgen -W "pan tilt set" -- "$cur"))
            elif ((n == 2)) && [[ $first == set ]]; then
                COMPREPLY=($(compgen -W "pan tilt" -- "$cur"))
            fi
            ;;
        pt-position)
            ((n == 1)) && COMPREPLY=($(compgen -W "set" -- "$cur"))
            ;;
        autopilot)
            if ((n == 1)); then
                COMPREPLY=($(compgen -W "show save load run stop" -- "$cur"))
            elif ((n == 2)) && [[ $first == save || $first == load ]]; then
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        mem)
            ((n == 1)) && COMPREPLY=($(compgen -W "read write" -- "$cur"))
            ;;
    esac
    [[ $cur == -* ]] && COMPREPLY+=($(compgen -W "--help" -- "$cur"))
}
complete -F _velomuxctl velomuxctl
