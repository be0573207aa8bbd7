# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
# Two chunks of delimited text (over 10,000 bytes); a close price beyond the range of a single
# in the first one.
{
  head -n 30 "$data/IBM.TXT"
  printf '940401,1,2,3,1e39,5,6\r\n'
  for _ in $(seq 1 8); do cat "$data/IBM.TXT"; done
} >"$data/BAD.TXT"
