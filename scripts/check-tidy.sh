#!/usr/bin/env bash
# check-tidy.sh [BUILD_DIR]: clang-tidy (.clang-tidy at the root) over the sources of the
# programs and libraries, from the compilation database of BUILD_DIR (build, the default
# preset's), in parallel; any finding fails. Headers outside the tree are not looked at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "check-tidy.sh: no $database (configure first)" >&2; exit 2; }
mapfile -t files < <(python3 - "$database" "$root" <<'PY'
import json, re, sys
database, root = sys.argv[1], sys.argv[2]
ours = re.compile(re.escape(root) + r"/(platform|conversion|installer|winsupport|interplib|tools)/")
for entry in json.load(open(database)):
    if ours.match(entry["file"]):
        print(entry["file"])
PY
)
[ ${#files[@]} -gt 0 ] || { echo "check-tidy.sh: no sources of ours in $database" >&2; exit 2; }
# GCC's warning options in the database mean nothing to clang. Each batch prints its findings
# in one piece, after it ends, without the "N warnings generated" counts of what was filtered.
status=0
# shellcheck disable=SC2016 # the batch's script expands its own variables
printf '%s\0' "${files[@]}" |
  xargs -0 -n 2 -P "$(nproc)" bash -c '
    out=$(clang-tidy -p "$0" --quiet --extra-arg=-Wno-unknown-warning-option "$@" 2>&1)
    result=$?
    [ -z "$out" ] || grep -vE "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$" <<<"$out" || true
    exit $result' "$build" || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-tidy.sh: clang-tidy found the above (fix it, or leave the check out in .clang-tidy with a reason)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} sources clean"
