cp "$data/IBM.TXT" "$data/AAA.TXT"
printf 'old' >"$data/AAA_____.D01"
printf 'old' >"$data/IBM_____.D01"
