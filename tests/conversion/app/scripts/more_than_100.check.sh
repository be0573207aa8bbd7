test "$(ls "$data" | grep -cE '^N[0-9]{3}____\.D01$')" -eq 100 && test -e "$data/N100____.D01" \
  && test ! -e "$data/N101____.D01"
