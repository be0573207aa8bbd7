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
# GCC's warning options in the database mean nothing to clang; "N warnings generated" is
# only the count of what the filters left out.
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 2 -P "$(nproc)" clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
    2> >(grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2) || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-tidy.sh: clang-tidy found the above (fix it, or leave the check out in .clang-tidy with a reason)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} sources clean"
