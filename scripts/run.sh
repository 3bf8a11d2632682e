#!/usr/bin/env bash
# Installs what is missing for the program alone, builds it without its tests and starts
# it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --program
bash scripts/build.sh build -DBUILD_TESTING=OFF
exec build/bin/Orbelain
