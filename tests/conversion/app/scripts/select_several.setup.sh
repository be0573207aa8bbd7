head -n 20 "$data/IBM.TXT" >"$data/AAA.TXT"
tail -n 20 "$data/IBM.TXT" >"$data/ZZZ.TXT"
