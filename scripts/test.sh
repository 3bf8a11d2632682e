#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ files, builds Orbelain with its
# tests and runs every test: the program's own tests first, then the round trips through
# LibreOffice and the checks of the installed package, each group under a time budget of
# its own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh
jobs="$(nproc)"
stage setup 600 bash scripts/setup.sh
format_status=0
stage format 60 bash scripts/check-format.sh || format_status=1
# The tests are built even where scripts/run.sh configured the build without them.
stage build 420 bash scripts/build.sh build -DBUILD_TESTING=ON
cd build
status=$format_status
# Each group's budget is longer than the longest timeout of a test in it (240 s; 120 s
# for tests that set none), so that CTest, not the budget, stops a hanging test and names
# it.
stage tests 300 ctest --output-on-failure --parallel "$jobs" --timeout 120 \
    --label-exclude "libreoffice|packaging" || status=1
stage libreoffice 300 ctest --output-on-failure --parallel "$jobs" --timeout 120 \
    --label-regex libreoffice --no-tests=ignore || status=1
stage packaging 300 ctest --output-on-failure --parallel "$jobs" --timeout 120 \
    --label-regex packaging --no-tests=ignore || status=1
exit $status
