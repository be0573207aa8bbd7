#!/usr/bin/env bash
# check-format.sh: every C and C++ source of the repository is as .clang-format lays it out.
# Fails naming each file that differs; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "check-format: the files above differ from .clang-format; run clang-format -i on them" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} files as .clang-format lays them out"
