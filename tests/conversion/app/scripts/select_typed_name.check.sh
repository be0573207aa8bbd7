# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
test -s "$data/IBM_____.D00" && test ! -e "$data/IBM_____.D01"
