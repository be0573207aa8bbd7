# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
tr ',' ';' <"$data/IBM.TXT" >"$data/SEMI.TXT"
