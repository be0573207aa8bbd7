#!/usr/bin/env bash
# Installs the Debian packages of the lists named (run, test; beside this file as deps-run.txt,
# deps-test.txt); with no name, of every list. As root it installs what is missing; otherwise
# it says in one line what to run. The test list also gets the runtime (compiler-rt) of the
# clang it installs, which Debian packages per clang release (libclang-rt-N-dev).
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

updated=
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || { apt-get update; updated=yes; }
  apt-get install -y "${missing[@]}"
}

install_missing "${packages[@]}"
if [[ " ${lists[*]} " == *" test "* ]]; then
  major=$(clang --version | sed -n 's/^.*clang version \([0-9][0-9]*\)\..*$/\1/p' | head -n 1)
  [ -n "$major" ] || { echo "install-deps.sh: clang --version names no release" >&2; exit 1; }
  install_missing "libclang-rt-$major-dev"
fi
