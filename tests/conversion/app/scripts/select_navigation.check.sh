# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
test -s "$data/SUBIBM__.D01" && cmp "$data/SUBIBM__.D01" "$data/DISKIBM_.D01"
