#!/usr/bin/env bash
# Installs what is missing, builds Orbelain with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
