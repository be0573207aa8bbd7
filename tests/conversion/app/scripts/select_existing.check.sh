# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
"$kvtprice" extract --start 940101 --stop 940131 "$data/IBM_____.D01" "$work/jan" >/dev/null 2>&1 || exit 1
cmp "$work/jan" "$data/IBMJAN__.D01" && test -s "$data/IBMJAN__.D01" || exit 1
test -e "$data/NONE____.D01XXXXXXX" && test ! -s "$data/NONE____.D01XXXXXXX"
