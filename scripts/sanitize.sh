#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of its own and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TYPE=Debug bash scripts/build.sh build-sanitize -DORBELAIN_SANITIZE=ON
supp="$PWD/tests/sanitizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
cd build-sanitize
# The LibreOffice round trips exercise a foreign program, not ours: the plain run covers them.
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 --label-exclude "libreoffice|packaging"
