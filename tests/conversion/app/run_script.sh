#!/usr/bin/env bash
# Runs orbanex headless on one script, on a fresh machine in a temporary directory:
#
#   run_script.sh ORBANEX KVTPRICE PYTHON MAKE_SAMPLES CASE_DIR NAME
#
# The data directory holds the sample files. CASE_DIR/NAME.setup.sh, when present, is sourced
# first (it may add files, set `expected_status` or a `wrap` command to start orbanex under).
# Then CASE_DIR/NAME.script runs; the exit status must be `expected_status` (0), the transcript
# must equal CASE_DIR/NAME.transcript, each CASE_DIR/NAME.X.screen must equal the screen X.screen
# that the script wrote, and CASE_DIR/NAME.check.sh, when present, must succeed. Both scripts
# see $work, $data (the host data directory), $kvtprice and $orbanex.
# KVT_UPDATE_GOLDEN=1 writes the transcript and screens found into CASE_DIR instead.
set -u
orbanex=$1 kvtprice=$2 python=$3 make_samples=$4 dir=$5 name=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KVT_HOME=$work/home KVT_UI=headless
unset KVT_PATH KVT_WINFLAGS KVT_SCREEN
for letter in {A..Z}; do unset "KVT_DRIVE_$letter"; done

data=$("$kvtprice" data-dir) || exit 1
"$python" "$make_samples" "$data" >/dev/null || exit 1
cd "$work" || exit 1

expected_status=0
wrap=()
# The fragments are checked on their own (scripts/check-shell.sh).
# shellcheck disable=SC1090
if [ -f "$dir/$name.setup.sh" ]; then . "$dir/$name.setup.sh" || exit 1; fi

KVT_SCRIPT="$dir/$name.script" KVT_TRANSCRIPT="$work/transcript" "${wrap[@]}" "$orbanex" 2>"$work/stderr"
status=$?

if [ -n "${KVT_UPDATE_GOLDEN:-}" ]; then
  cp "$work/transcript" "$dir/$name.transcript"
  for screen in "$work"/*.screen; do [ -e "$screen" ] && cp "$screen" "$dir/$name.${screen##*/}"; done
fi

fail=0
if [ "$status" -ne "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
cat "$work/stderr"
diff -u "$dir/$name.transcript" "$work/transcript" || fail=1
for golden in "$dir/$name".*.screen; do
  [ -e "$golden" ] || continue
  shot=${golden##*/}
  diff -u "$golden" "$work/${shot#"$name".}" || fail=1
done
# shellcheck disable=SC1090
if [ -f "$dir/$name.check.sh" ]; then (. "$dir/$name.check.sh") || fail=1; fi
exit $fail
