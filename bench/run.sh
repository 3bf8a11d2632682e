#!/usr/bin/env bash
# Benchmark of the Run command: makes (or reuses) font sets of 1,000, 5,000 and 10,000
# families, runs the real command on each in-process and prints the table of phases and
# ratios. Usage: bash bench/run.sh [N ...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target orbelain_bench

# Debian's Python, where python3-fonttools lives, whatever python3 the PATH finds first.
python=/usr/bin/python3
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orbelain-bench"
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000 5000 10000)
for n in "${sizes[@]}"; do
  set_dir=$("$python" bench/make_fonts.py "$cache" "$n")
  extra=()
  [ "$n" = 1000 ] && extra=(--qt-layout)
  echo "running N = $n" >&2
  if ! "$build/bench/orbelain_bench" "$set_dir" "${extra[@]}" \
      >"$results/$n.json" 2>"$results/$n.log"; then
    cat "$results/$n.log" >&2
    echo "bench: the run on $n families failed (figures in $results/$n.json)" >&2
    exit 1
  fi
done
"$python" bench/table.py $(for n in "${sizes[@]}"; do printf "%s/%s.json " "$results" "$n"; done)
