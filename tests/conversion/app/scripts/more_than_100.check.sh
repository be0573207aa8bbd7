# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
names=("$data"/N[0-9][0-9][0-9]____.D01)
test "${#names[@]}" -eq 100 && test -e "$data/N100____.D01" && test ! -e "$data/N101____.D01"
