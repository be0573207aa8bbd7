# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
mkdir -p "$work/expected"
"$kvtprice" convert --format delimited --period day --out-dir "$work/expected" \
  --field date=1 --field close=5 --field high=3 --field low=4 --field open=2 \
  "$data/AAA.TXT" "$data/IBM.TXT" "$data/ZZZ.TXT" >/dev/null 2>&1 || exit 1
for f in AAA_____.D01 IBM_____.D01 ZZZ_____.D01; do cmp "$work/expected/$f" "$data/$f" || exit 1; done
test ! -e "$data/NOTHERE_.D01"
