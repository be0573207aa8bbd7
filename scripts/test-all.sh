#!/usr/bin/env bash
# Checks the formatting, the shell scripts, the layering and the sources (clang-tidy) first,
# then builds and runs every test: the normal build, the sanitizer build, and each fuzzer for a
# short, fixed time. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run test
jobs=$(nproc)

echo "== checks: formatting, shell scripts, layering, clang-tidy"
bash scripts/check-format.sh
bash scripts/check-shell.sh
bash scripts/check-layering.sh
cmake --preset default >/dev/null
bash scripts/check-tidy.sh build

echo "== build and test (default preset)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== build and test (address and undefined-behaviour sanitizers)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzers"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-15}"
