# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
mkdir -p "$work/expected"
"$kvtprice" convert --format delimited --period minute --per 15 --out-dir "$work/expected" \
  --field date=1 --field close=5 --field high=3 --field low=4 --field open=2 --field volume=6 \
  "$data/IBM.TXT" >/dev/null 2>&1 || exit 1
cmp "$work/expected/IBM_____.M15" "$data/IBM_____.M15" && test ! -e "$data/IBM_____.D01"
