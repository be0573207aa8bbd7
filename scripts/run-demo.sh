#!/usr/bin/env bash
# Builds the programs (no tests, no benchmarks) and runs the main job on the default machine: writes the sample price data
# into the machine's data directory (C:\VORTANE\DATA), converts the delimited daily file, the
# fixed-record minute file and the Computrac items with kvtprice, and shows the price files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake --preset programs >/dev/null
cmake --build --preset programs -j "$(nproc)"
kvtprice=./build/tools/kvtprice/kvtprice

# Makes the default machine if it is not there yet and tells where its data directory is.
data=$("$kvtprice" data-dir)
echo "== data directory: $data"
python3 scripts/make-samples.py "$data"
cd "$data"

show() {
  echo "-- $1 (first records)"
  local csv
  csv=$("$OLDPWD/$kvtprice" dump "$1")
  printf '%s\n' "$csv" | head -n 6
}

echo "== delimited daily file IBM.TXT"
"$OLDPWD/$kvtprice" convert --format delimited --period day --overwrite \
  --field date=1 --field open=2 --field high=3 --field low=4 --field close=5 \
  --field total_volume=6 --field total_oi=7 IBM.TXT
show IBM_____.D01

echo "== fixed-record 5-minute file SP500.PRN"
"$OLDPWD/$kvtprice" convert --format fixed --period minute --per 5 --record-length 53 --overwrite \
  --field date=1-6 --field time=8-11 --field open=12-19 --field high=20-27 --field low=28-35 \
  --field close=36-43 --field volume=44-51 SP500.PRN
show SP500___.M05

echo "== Computrac items F1 (daily), F2 (15 minutes), F3 (weekly)"
"$OLDPWD/$kvtprice" convert --format computrac --overwrite F1.DAT F2.DAT F3.DAT
show F1______.D01
show F2______.M15
show F3______.D05

echo "== January 1994 out of IBM_____.D01"
"$OLDPWD/$kvtprice" extract --start 940101 --stop 940131 IBM_____.D01 IBMJAN__.D01
show IBMJAN__.D01
