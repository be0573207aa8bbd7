# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
mkdir -p "$work/expected"
"$kvtprice" convert --format delimited --period day --out-dir "$work/expected" --overwrite \
  --field date=1 --field close=5 --field high=3 --field low=4 --field open=2 \
  --field total_oi=7 --field total_volume=6 "$data/IBM.TXT" >/dev/null 2>&1 || exit 1
cmp "$work/expected/IBM_____.D01" "$data/IBM_____.D01"
