mkdir -p "$work/expected"
"$kvtprice" convert --format delimited --period day --lenient --out-dir "$work/expected" \
  --field date=1 --field close=5 --field high=3 --field low=4 --field open=2 \
  "$data/BAD.TXT" >/dev/null 2>&1
test $? -eq 1 || exit 1
cmp "$work/expected/BAD_____.D01" "$data/BAD_____.D01" && test -s "$data/BAD_____.D01"
