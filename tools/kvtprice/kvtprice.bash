# shellcheck shell=bash
# Bash completion for kvtprice. The commands, their options and the choices of an option are read
# from kvtprice's own --help, so that they follow the program as it grows.

# The help of the command line so far: "kvtprice --help" or "kvtprice SUBCOMMAND --help", as
# lines "section<TAB>name<TAB>takes a value<TAB>choices".
_kvtprice_table() {
    "$@" --help 2>/dev/null | awk '
        /^[A-Za-z].*:$/ { section = $0; next }
        section == "Subcommands:" && /^  [^ -]/ { print "command\t" $1 "\t\t"; next }
        section == "Options:" && /^  -/ {
            value = ($2 ~ /^[A-Z]+/) ? "yes" : ""
            choices = ""
            if (match($2, /\{[^}]*\}/)) choices = substr($2, RSTART + 1, RLENGTH - 2)
            n = split($1, names, ",")
            for (i = 1; i <= n; i++) print "option\t" names[i] "\t" value "\t" choices
        }'
}

_kvtprice() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local program=${COMP_WORDS[0]} command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    local table
    table=$(_kvtprice_table "$program" ${command:+"$command"})
    local IFS=$'\n'
    # The value of an option: its choices, a directory, or a file.
    local row
    row=$(awk -F '\t' -v name="$prev" '$1 == "option" && $2 == name && $3 == "yes"' <<<"$table")
    if [[ -n $row && $prev == -* ]]; then
        local choices=${row##*$'\t'}
        if [[ -n $choices ]]; then
            mapfile -t COMPREPLY < <(IFS=, compgen -W "$choices" -- "$cur")
        elif [[ $prev == *dir* ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        else
            COMPREPLY=()
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(awk -F '\t' '$1 == "option" { print $2 }' <<<"$table")" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(awk -F '\t' '$1 == "command" { print $2 }' <<<"$table")" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -o bashdefault -F _kvtprice kvtprice
