# fish completion for orvantix-cli

# The command and the words after it, with the options that may come anywhere left out.
function __orvantix_cli_args
    set -l tokens (commandline -opc)
    for token in $tokens[2..-1]
        switch $token
            case -q --no-verify --help -h --json
            case '*'
                echo $token
        end
    end
end

# True when the words so far are these ("*" stands for any one word); none: no command yet.
function __orvantix_cli_is
    set -l args (__orvantix_cli_args)
    test (count $args) -eq (count $argv); or return 1
    for i in (seq (count $argv))
        test "$argv[$i]" = '*'; or test "$argv[$i]" = "$args[$i]"; or return 1
    end
end

# Backup numbers as "orvantix-cli backups" counts them: 1 is the newest backup file in the backups
# folder of the user's data folder; each is described by the time it was taken.
function __orvantix_cli_backups
    set -l data $HOME/.local/share
    string match -q '/*' -- "$XDG_DATA_HOME"; and set data $XDG_DATA_HOME
    set -l names
    for file in $data/VX380-5_QM447/backups/*.fwc
        set -l name (path basename -- $file)
        string match -qr '^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.\d{3}Z\.fwc$' -- $name; and set -a names $name
    end
    set -l n 0
    for name in (printf '%s\n' $names | sort -r)
        set n (math $n + 1)
        printf '%s\t%s %s UTC\n' $n (string sub -l 10 -- $name) (string sub -s 12 -l 8 -- $name | string replace -a - :)
    end
end

# Profile files, and the folders that may hold them.
function __orvantix_cli_profile_files
    set -l token (commandline -ct)
    set -l found $token*.fwc $token*/
    printf '%s\n' $found
end

complete -c orvantix-cli -f

complete -c orvantix-cli -n __orvantix_cli_is -a info -d "Show firmware, active profile, macro area, effects"
complete -c orvantix-cli -n __orvantix_cli_is -a profile -d 'Make profile N the active one'
complete -c orvantix-cli -n __orvantix_cli_is -a export -d 'Read the keyboard into a profile file'
complete -c orvantix-cli -n __orvantix_cli_is -a import -d 'Write a profile file to the keyboard'
complete -c orvantix-cli -n __orvantix_cli_is -a backups -d "List the keyboard's backups"
complete -c orvantix-cli -n __orvantix_cli_is -a restore -d 'Write a backup to the keyboard'
complete -c orvantix-cli -n __orvantix_cli_is -a light -d "Show or change the lighting"
complete -c orvantix-cli -n __orvantix_cli_is -a report-rate -d 'Choose the report rate'
complete -c orvantix-cli -n __orvantix_cli_is -a assign -d 'Give one key another function'
complete -c orvantix-cli -n __orvantix_cli_is -a show -d 'Show a profile file'
complete -c orvantix-cli -n __orvantix_cli_is -a help -d "Show the commands' help"

complete -c orvantix-cli -s q -d 'Say nothing on success'
complete -c orvantix-cli -l no-verify -d 'Do not read writes back'
complete -c orvantix-cli -l help -d 'Show the help'
complete -c orvantix-cli -n __orvantix_cli_is -l version -d "Show the tool's version"
complete -c orvantix-cli -n '__orvantix_cli_is backups; or __orvantix_cli_is show "*"; or __orvantix_cli_is assign "*" "*" "*"; or __orvantix_cli_is assign "*" "*" "*" "*"' -l json -d 'As JSON'

complete -c orvantix-cli -n '__orvantix_cli_is help' -a 'info profile export import backups restore light report-rate assign show help'
complete -c orvantix-cli -n '__orvantix_cli_is profile' -a '1 2 3'
complete -c orvantix-cli -n '__orvantix_cli_is report-rate' -a '(printf "%s\t%s\n" 1 "1000 Hz" 2 "500 Hz" 3 "250 Hz" 4 "125 Hz")'
complete -c orvantix-cli -n '__orvantix_cli_is export; or __orvantix_cli_is import; or __orvantix_cli_is show; or __orvantix_cli_is restore' -a '(__orvantix_cli_profile_files)'
complete -c orvantix-cli -n '__orvantix_cli_is restore' -a '(__orvantix_cli_backups)'

complete -c orvantix-cli -n '__orvantix_cli_is light' -a 'effect brightness speed direction colour multicolour palette lamp choice defaults'
complete -c orvantix-cli -n '__orvantix_cli_is light brightness; or __orvantix_cli_is light speed' -a '0 1 2 3 4'
complete -c orvantix-cli -n '__orvantix_cli_is light direction' -a 'normal reversed'
complete -c orvantix-cli -n '__orvantix_cli_is light multicolour' -a 'on off'
complete -c orvantix-cli -n '__orvantix_cli_is light palette' -a '0 1 2 3 4 5 6'
complete -c orvantix-cli -n '__orvantix_cli_is light lamp' -a '1 2 3 4 5 6'
complete -c orvantix-cli -n '__orvantix_cli_is light lamp "*"' -a '0 1 2 3 4 5 6 7'
complete -c orvantix-cli -n '__orvantix_cli_is light choice' -a 'red yellow green blue'

complete -c orvantix-cli -n '__orvantix_cli_is assign' -a '1 2 3'
complete -c orvantix-cli -n '__orvantix_cli_is assign "*" "*"' -a 'key mouse media function macro stop-macro disabled default'
