# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
mkdir -p "$data/SUB" "$work/disk"
cp "$data/IBM.TXT" "$data/SUB/SUBIBM.TXT"
cp "$data/IBM.TXT" "$work/disk/DISKIBM.TXT"
