#!/usr/bin/env bash
# check-layering.sh: only platform/ touches the host. The layers above it (conversion/,
# installer/, winsupport/) speak DOS paths, handles and Windows calls, so a host header or call
# in their sources is a breach: each one is named by file and line, and the check fails.
# tools/ and interplib/ are host-side by design and not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(conversion installer winsupport)

# "extended regular expression ~ what it stands for"
rules=(
  '#[[:space:]]*include[[:space:]]*<(filesystem|fstream|csignal|signal\.h)> ~ a host header of the C++ or C library'
  '#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|pwd|grp|poll|pthread|spawn|termios|dlfcn|syslog|ncurses|curses)\.h> ~ a POSIX or terminal header'
  '#[[:space:]]*include[[:space:]]*<sys/ ~ a POSIX header'
  'std::(filesystem|ifstream|ofstream|fstream)\b ~ a host file'
  '(^|[^A-Za-z0-9_])(getenv|secure_getenv|setenv|unsetenv|putenv)[[:space:]]*\( ~ the host environment (kvt::run_setting reads a setting of the run)'
  '(^|[^A-Za-z0-9_.>])(fopen|freopen|popen|system|tmpfile|std::rename)[[:space:]]*\( ~ a host file or command'
  '(^|[^A-Za-z0-9_>])::[a-z_][a-z0-9_]*[[:space:]]*\( ~ a C library or POSIX call by its global name'
  '(^|[^A-Za-z0-9_])host_path[[:space:]]*\( ~ a host path, which only a host call can use'
)

# The sources with their comments left out (a line comment, or a line inside a block comment
# that starts with "*"), so that only code can breach; line numbers stay as they are.
code=$(mktemp -d)
trap 'rm -rf "$code"' EXIT
while IFS= read -r -d '' file; do
  mkdir -p "$code/$(dirname "$file")"
  sed -e 's|//.*$||' -e 's|^[[:space:]]*/\?\*.*$||' "$file" >"$code/$file"
done < <(find "${layers[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0)

breaches=0
for rule in "${rules[@]}"; do
  pattern=${rule%% ~ *}
  what=${rule#* ~ }
  status=0
  found=$(cd "$code" && grep -rnE -- "$pattern" "${layers[@]}") || status=$?
  [ "$status" -le 1 ] || { echo "check-layering.sh: grep failed on: $pattern" >&2; exit 2; }
  while IFS=: read -r file line text; do
    [ -n "$file" ] || continue
    echo "$file:$line: $what above the platform: ${text#"${text%%[![:space:]]*}"}"
    breaches=$((breaches + 1))
  done <<<"$found"
done

if [ "$breaches" -ne 0 ]; then
  echo "check-layering.sh: $breaches host headers or calls above platform/; put each behind a platform function" >&2
  exit 1
fi
echo "layering: ${layers[*]} make no host call"
