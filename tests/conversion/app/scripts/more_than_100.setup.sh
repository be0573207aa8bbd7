for i in $(seq -w 1 105); do head -n 3 "$data/IBM.TXT" >"$data/N$i.TXT"; done
