#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, 60 by default) on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBELAIN_FUZZ=ON -DORBELAIN_SANITIZE=ON
# Only the fuzz targets and what they link: the test suite has its own builds.
mapfile -t targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets" >&2; exit 1; }
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
status=0
while IFS= read -r target; do
    name=$(basename "$target")
    src=$(dirname "$(grep -rlE --include=CMakeLists.txt "add_executable\($name( |$)" tests | head -n 1)")
    corpus=$(mktemp -d)
    # The seeds live beside the target: in a folder of its name or in the corpus itself;
    # seeds written at build time, beside the built target.
    for seeds in "$(dirname "$target")/seeds/$name" "$src/fuzz/corpus/$name" "$src/corpus/$name" \
        "$src/fuzz/corpus" "$src/corpus"; do
        if [ -d "$seeds" ]; then
            cp -r "$seeds/." "$corpus/"
            break
        fi
    done
    echo "== $name: $(find "$corpus" -type f | wc -l) seeds"
    echo "== $name: ${seconds}s"
    # A failing input is kept in the build folder, never dropped into the source tree.
    artifacts="$PWD/build-fuzz/artifacts/$name/"
    mkdir -p "$artifacts"
    log="${artifacts}fuzz.log"
    # A fixed seed (and Qt's hash seed) so that a run is repeatable: a slower machine
    # runs a prefix of the same sequence. FUZZ_SEED=0 lets libFuzzer pick one.
    if ! QT_HASH_SEED=0 "$target" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" \
        -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1; then
        status=1
        tail -n 60 "$log"
    fi
    # The coverage it started from (INITED) and reached (DONE): a target that learns grows.
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" || true
    grep '^stat::' "$log" || true
    echo "== $name: corpus $(find "$corpus" -type f | wc -l) inputs; full log in $log"
    rm -rf "$corpus"
done < <(find build-fuzz -type f -executable -name 'fuzz_*' | sort)
exit $status
