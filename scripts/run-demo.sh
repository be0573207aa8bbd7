#!/usr/bin/env bash
# Builds the programs and runs the main job on the default machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
./build/tools/kvtmachine/kvtmachine
