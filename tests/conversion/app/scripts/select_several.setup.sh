# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
head -n 20 "$data/IBM.TXT" >"$data/AAA.TXT"
tail -n 20 "$data/IBM.TXT" >"$data/ZZZ.TXT"
