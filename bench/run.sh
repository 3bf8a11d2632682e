#!/usr/bin/env bash
# Benchmark of the Run command and of looking through the book: makes (or reuses) font
# sets of 1,000, 10,000 and 30,000 families, runs the real command on each in-process,
# then, each in a fresh process, PageDown to the end, PageDown held, and the scroll bar
# dragged; the same with direction "両方" at 1,000 and 10,000; and start-up on 10,000
# Latin-only families with and without a face that covers the windows' texts. On each set
# with IPA Gothic added, the help (F1, contents, topics, pop-ups) in a fresh process, and
# start-up on an X server from exec to the main window shown and idle, against a bare Qt
# window on the same fonts; at 1,000 and 10,000, the PDF export against LibreOffice
# converting the RTF. Prints the table of phases and ratios; fails when a run did not
# complete. Usage:
#   bash bench/run.sh [N ...]
#   bash bench/run.sh --brief   # CI: 100 families, one run, the command line and the two
#                               # walks; no help, start-up or "両方"
# BENCH_BUILD names the build folder to build the benchmark in (build-bench by default;
# CI gives the test build, which it has configured already).
set -euo pipefail
cd "$(dirname "$0")/.."

brief=no
if [ "${1:-}" = --brief ]; then
  brief=yes
  shift
  set -- 100
fi

bash scripts/setup.sh
build="${BENCH_BUILD:-build-bench}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target orbelain_bench orbelain_startwatch orbelain_qtfloor Orbelain orbelain_help

# Debian's Python, where python3-fonttools lives, whatever python3 the PATH finds first.
python=/usr/bin/python3
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orbelain-bench"
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
bench="$build/bench/orbelain_bench"

measure() { # NAME ARGS...: one process, its figures in NAME.json
  local name=$1
  shift
  echo "running $name" >&2
  if ! "$bench" "$@" >"$results/$name.json" 2>"$results/$name.log"; then
    tail -n 20 "$results/$name.log" >&2
    echo "bench: $name did not complete (figures in $results/$name.json)" >&2
  fi
}

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000 10000 30000)
for n in "${sizes[@]}"; do
  set_dir=$("$python" bench/make_fonts.py "$cache" "$n")
  extra=()
  if [ "$n" = 1000 ] || [ "$brief" = yes ]; then extra=(--qt-layout); fi
  measure "$n" "$set_dir" "${extra[@]}"
  # The same book from the command line, against the Run and Save As just measured.
  echo "running $n-commandline" >&2
  "$python" bench/commandline.py "$set_dir" "$build/bin/Orbelain" "$results/$n.json" \
    >"$results/$n-commandline.json" || echo "bench: the command line on $n did not complete" >&2
  measure "$n-held" "$set_dir" --walk held
  measure "$n-drag" "$set_dir" --walk drag
  if [ "$brief" = no ] && { [ "$n" = 1000 ] || [ "$n" = 10000 ]; }; then
    # The "@" faces sort first: the picture shows their lines as drawn.
    measure "$n-both" "$set_dir" --both --shot "$results/$n-both-top.png"
    measure "$n-both-held" "$set_dir" --both --walk held
    measure "$n-both-drag" "$set_dir" --both --walk drag
    # Save as PDF against LibreOffice converting the RTF, which at 10,000 families takes
    # minutes: there only the export itself, for its time per family.
    echo "running $n-pdf" >&2
    lo=()
    [ "$n" = 1000 ] || lo=(--no-libreoffice)
    "$python" bench/pdf.py "$set_dir" "$build/bin/Orbelain" "${lo[@]}" >"$results/$n-pdf.json" ||
      echo "bench: the PDF export on $n did not complete" >&2
  fi
done

if [ "$brief" = yes ]; then
  "$python" bench/table.py "$results"
  "$python" bench/commandline.py --table "$results"
  exit
fi

# Help and start-up as a user meets them, on each set with IPA Gothic, which covers the
# help's text as an installed Japanese face does.
source scripts/xvfb.sh
start_xvfb 1280x1024x24 "$results"
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
program="$build/bin/Orbelain"
title="Orbelain$(date +%y)"
for n in "${sizes[@]}"; do
  conf="$(realpath "$("$python" bench/make_fonts.py "$cache" "$n")")/fonts-covered.conf"
  measure "help-$n" --help "$conf" "$build/bin/Orbelain.HLP"
  for i in 1 2 3; do
    echo "running start-up $n ($i)" >&2
    FONTCONFIG_FILE="$conf" "$build/bench/orbelain_startwatch" "$title" "$program" \
      >"$results/startx-$n-$i.json" 2>"$results/startx-$n-$i.log" || echo "bench: start-up $n did not complete" >&2
    FONTCONFIG_FILE="$conf" "$build/bench/orbelain_startwatch" OrbelainFloor \
      "$build/bench/orbelain_qtfloor" IPAPGothic \
      >"$results/floor-$n-$i.json" 2>"$results/floor-$n-$i.log" || echo "bench: Qt floor $n did not complete" >&2
  done
done

latin=$("$python" bench/make_fonts.py "$cache" 10000 latin)
for i in 1 2 3; do
  measure "startup-bare-$i" --startup "$latin/fonts.conf"
  measure "startup-covered-$i" --startup "$latin/fonts-covered.conf"
done

"$python" bench/table.py "$results"
"$python" bench/commandline.py --table "$results"
"$python" bench/pdf.py --table "$results"
