#!/usr/bin/env bash
# Installs the Debian packages of the lists named (run, test; beside this file as deps-run.txt,
# deps-test.txt); with no name, of every list. As root it installs what is missing; otherwise
# it says in one line what to run.
#
#   bash scripts/install-deps.sh run        what building and running the programs needs
#   bash scripts/install-deps.sh run test   and what the tests need
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(run test)
packages=()
for list in "${lists[@]}"; do
  file="$here/deps-$list.txt"
  [ -f "$file" ] || { echo "install-deps.sh: no list $file" >&2; exit 2; }
  mapfile -t -O "${#packages[@]}" packages < <(grep -v '^#' "$file" | grep -v '^$')
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
