#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, 60 by default) on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ BUILD_TYPE=RelWithDebInfo bash scripts/build.sh build-fuzz \
    -DORBELAIN_FUZZ=ON -DORBELAIN_SANITIZE=ON -DBUILD_TESTING=ON
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
status=0
while IFS= read -r target; do
    name=$(basename "$target")
    src=$(dirname "$(grep -rl --include=CMakeLists.txt "add_executable($name " tests)")
    corpus=$(mktemp -d)
    cp -r "$src/fuzz/corpus/$name/." "$corpus/" 2>/dev/null || cp -r "$src/fuzz/corpus/." "$corpus/" 2>/dev/null || true
    echo "== $name: ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12; then
        status=1
    fi
    rm -rf "$corpus"
done < <(find build-fuzz -type f -executable -name 'fuzz_*' | sort)
exit $status
