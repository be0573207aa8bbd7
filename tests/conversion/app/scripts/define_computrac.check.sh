mkdir -p "$work/expected"
"$kvtprice" convert --format computrac --out-dir "$work/expected" \
  "$data/F1.DAT" "$data/F2.DAT" "$data/F3.DAT" >/dev/null 2>&1 || exit 1
for f in F1______.D01 F2______.M15 F3______.D05; do cmp "$work/expected/$f" "$data/$f" || exit 1; done
