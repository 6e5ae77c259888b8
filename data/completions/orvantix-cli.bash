# bash completion for orvantix-cli                                    -*- shell-script -*-

# Backup numbers as "orvantix-cli backups" counts them: 1 is the newest backup file in the backups
# folder of the user's data folder.
_orvantix_cli_backup_numbers()
{
    local data=$HOME/.local/share
    [[ $XDG_DATA_HOME == /* ]] && data=$XDG_DATA_HOME
    local stamp='[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]_[0-9][0-9]-[0-9][0-9]-[0-9][0-9].[0-9][0-9][0-9]Z'
    local -a files=("$data"/VX380-5_QM447/backups/$stamp.fwc)
    [[ -f ${files[0]} ]] || return 0
    local n
    for ((n = 1; n <= ${#files[@]}; n++)); do
        printf '%s\n' "$n"
    done
}

# Profile files and the folders that may hold them.
_orvantix_cli_profile_files()
{
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$cur") $(compgen -f -X '!*.fwc' -- "$cur"))
}

_orvantix_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local commands='info profile export import backups restore light report-rate assign show help'
    local options='-q --no-verify --help'

    # The command and the words after it, with the options that may come anywhere left out.
    local command='' i
    local -a args=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -q | --no-verify | --help | -h | --json) ;;
            *)
                if [[ -z $command ]]; then
                    command=${COMP_WORDS[i]}
                else
                    args+=("${COMP_WORDS[i]}")
                fi
                ;;
        esac
    done

    if [[ $cur == -* ]]; then
        case $command in
            '') options+=' --version' ;;
            backups | show | assign) options+=' --json' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return 0
    fi

    local n=${#args[@]}
    COMPREPLY=()
    case $command in
        '') COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        help) ((n == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        profile) ((n == 0)) && COMPREPLY=($(compgen -W '1 2 3' -- "$cur")) ;;
        report-rate) ((n == 0)) && COMPREPLY=($(compgen -W '1 2 3 4' -- "$cur")) ;;
        export | import) ((n == 0)) && _orvantix_cli_profile_files ;;
        show) ((n == 0)) && _orvantix_cli_profile_files ;;
        restore)
            if ((n == 0)); then
                COMPREPLY=($(compgen -W "$(_orvantix_cli_backup_numbers)" -- "$cur"))
                _orvantix_cli_profile_files
            fi
            ;;
        light)
            local words=''
            case $n:${args[0]} in
                0:*) words='effect brightness speed direction colour multicolour palette lamp choice defaults' ;;
                1:brightness | 1:speed) words='0 1 2 3 4' ;;
                1:direction) words='normal reversed' ;;
                1:multicolour) words='on off' ;;
                1:palette) words='0 1 2 3 4 5 6' ;;
                1:lamp) words='1 2 3 4 5 6' ;;
                2:lamp) words='0 1 2 3 4 5 6 7' ;;
                1:choice) words='red yellow green blue' ;;
            esac
            COMPREPLY=($(compgen -W "$words" -- "$cur"))
            ;;
        assign)
            case $n in
                0) COMPREPLY=($(compgen -W '1 2 3' -- "$cur")) ;;
                2) COMPREPLY=($(compgen -W 'key mouse media function macro stop-macro disabled default' -- "$cur")) ;;
            esac
            ;;
    esac
    return 0
}

complete -F _orvantix_cli orvantix-cli
