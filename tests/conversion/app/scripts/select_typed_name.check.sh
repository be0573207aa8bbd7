test -s "$data/IBM_____.D00" && test ! -e "$data/IBM_____.D01"
