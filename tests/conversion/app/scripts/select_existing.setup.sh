(cd "$data" && "$kvtprice" convert --format delimited --period day --field date=1 --field close=5 \
  --field open=2 IBM.TXT >/dev/null 2>&1)
