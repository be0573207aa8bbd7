# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
(cd "$data" && "$kvtprice" convert --format delimited --period day --field date=1 --field close=5 \
  --field open=2 IBM.TXT >/dev/null 2>&1)
