# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
cp "$data/IBM.TXT" "$data/AAA.TXT"
printf 'old' >"$data/AAA_____.D01"
printf 'old' >"$data/IBM_____.D01"
