#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy: bug-prone patterns, needless copies and the
# static analyser) over every C++ source of the program, its tests and the benchmark, from
# the compile commands of the build folder build/ (or $1), which scripts/test.sh makes.
# Any finding fails. A line that must stay as it is carries NOLINT with the check's name
# and the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
root="$PWD"
# The generated layouts and meta-object code the sources include must exist.
cmake -S . -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" --target orbelain_bench all >/dev/null
log="$dir/clang-tidy.log"
run-clang-tidy-14 -p "$dir" -j "${JOBS:-$(nproc)}" -quiet \
    "^$root/(platform|shell|catalogue|samplebook|settings|styles|resources|bench|tests)/" >"$log" 2>&1 || true
if grep -E -q '(warning|error): ' "$log"; then
    grep -E -A3 '(warning|error): ' "$log" >&2
    echo "clang-tidy: $(grep -E -c '(warning|error): ' "$log") findings (all in $log)" >&2
    exit 1
fi
echo "clang-tidy: no findings in $(grep -c '^clang-tidy' "$log") files"
