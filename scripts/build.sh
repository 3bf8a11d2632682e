#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (or $1), with $JOBS jobs
# (all processors when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
