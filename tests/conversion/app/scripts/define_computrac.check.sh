mkdir -p "$work/expected"
"$kvtprice" convert --format computrac --out-dir "$work/expected" \
  "$data/F1.DAT" "$data/F2.DAT" "$data/F3.DAT" >/dev/null 2>&1 || exit 1
for f in F1______.D01 F2______.M15; do cmp "$work/expected/$f" "$data/$f" || exit 1; done
# F3 (WHEAT) names only date, high, low and close. Those equal kvtprice's; the fields it lacks
# keep GOLD's last values in orbanex, as the family's record buffers do, where kvtprice starts
# each item from zero.
"$kvtprice" dump "$data/F3______.D05" >"$work/got3" || exit 1
"$kvtprice" dump "$work/expected/F3______.D05" >"$work/kvt3" || exit 1
cmp <(cut -d, -f1,3,4,5,8,9 "$work/got3") <(cut -d, -f1,3,4,5,8,9 "$work/kvt3") || exit 1
gold_last=$("$kvtprice" dump "$data/F1______.D01" | tail -n 1 | cut -d, -f2,6,7)
[ "$(tail -n +2 "$work/got3" | cut -d, -f2,6,7 | sort -u)" = "$gold_last" ] || exit 1
[ "$(tail -n +2 "$work/kvt3" | cut -d, -f2,6,7 | sort -u)" = "0,0,0" ] || exit 1
