# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
mkdir -p "$work/expected"
"$kvtprice" convert --format fixed --period minute --per 5 --record-length 53 --out-dir "$work/expected" \
  --field date=1-6 --field time=8-11 --field open=12-19 --field high=20-27 --field low=28-35 \
  --field close=36-43 --field volume=44-51 "$data/SP500.PRN" >/dev/null 2>&1 || exit 1
cmp "$work/expected/SP500___.M05" "$data/SP500___.M05"
