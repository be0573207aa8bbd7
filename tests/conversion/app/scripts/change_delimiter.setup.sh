tr ',' ';' <"$data/IBM.TXT" >"$data/SEMI.TXT"
