test -s "$data/SUBIBM__.D01" && cmp "$data/SUBIBM__.D01" "$data/DISKIBM_.D01"
