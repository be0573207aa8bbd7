mkdir -p "$data/SUB" "$work/disk"
cp "$data/IBM.TXT" "$data/SUB/SUBIBM.TXT"
cp "$data/IBM.TXT" "$work/disk/DISKIBM.TXT"
