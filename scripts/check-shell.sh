#!/usr/bin/env bash
# check-shell.sh: shellcheck on every shell script of the repository (files named *.sh or *.bash,
# and files that start with a sh or bash line), failing on any finding. The fragments that a
# test script sources (tests/**/*.setup.sh, *.check.sh) and the bash completion say their shell
# in a directive.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
  mapfile -t files < <(find . -path './build*' -prune -o -path ./.git -prune -o -type f -print)
fi
scripts=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  case $f in
    *.sh | *.bash) scripts+=("$f") ;;
    *) head -n 1 "$f" | grep -qE '^#!.*\b(ba)?sh\b' && scripts+=("$f") ;;
  esac
done
[ ${#scripts[@]} -gt 0 ] || { echo "check-shell.sh: no shell scripts found" >&2; exit 1; }
shellcheck --external-sources "${scripts[@]}" ||
  { echo "check-shell.sh: shellcheck found the above in the repository's scripts" >&2; exit 1; }
echo "shellcheck: ${#scripts[@]} scripts clean"
