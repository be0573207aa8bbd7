# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
for i in $(seq -w 1 105); do head -n 3 "$data/IBM.TXT" >"$data/N$i.TXT"; done
