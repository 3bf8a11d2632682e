#!/usr/bin/python3
"""Times `orbelain -o` on a font set against the window's Run and Save As of the same book.

The window's figures come from orbelain_bench's JSON for the set (runMs: the Run command
until the book is drawn, without the user's wait; saveAsMs: Save As with its dialog),
measured with all four sizes ticked; the command line builds the same book
(`--sizes 8,12,30,60`), three times, each in a fresh process on the offscreen platform,
and its wall clock and processor time are taken. The book it writes must have the size
of the window's. Prints one JSON object; exits 1 when the command failed.

Usage: commandline.py SET_FOLDER ORBELAIN WINDOW_JSON [--both]
       commandline.py --table RESULTS_DIR   (the N-commandline.json files, one line each)
"""

import glob

import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 3
# What the issue allows the command line: 1.1 times the window's Run and Save As.
BOUND = 1.1


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def table(folder):
    print("command line -o against the window's Run + Save As (bound %.1fx):" % BOUND)
    for path in sorted(glob.glob(os.path.join(folder, "*-commandline.json"))):
        with open(path, encoding="utf-8") as f:
            r = json.load(f)
        print("  %6s families: window %7.0f ms (Run %.0f + Save As %.0f), command line %7.0f ms"
              " wall / %7.0f ms processor: %.2fx %s" % (
                  r["families"], r["windowSumMs"], r["windowRunMs"], r["windowSaveAsMs"],
                  r["commandWallMs"], r["commandCpuMs"], r["wallRatio"],
                  "ok" if r["withinBound"] else "OVER"))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--table":
        table(sys.argv[2])
        return
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] != "--both"):
        sys.exit(__doc__)
    set_folder, program, window_json = sys.argv[1:4]
    both = len(sys.argv) == 5
    with open(window_json, encoding="utf-8") as f:
        window = json.load(f)
    env = dict(os.environ, FONTCONFIG_FILE=os.path.abspath(os.path.join(set_folder, "fonts.conf")))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    arguments = ["--sizes", "8,12,30,60"] + (["--direction", "both"] if both else [])
    walls, cpus, sizes = [], [], []
    with tempfile.TemporaryDirectory() as folder:
        book = os.path.join(folder, "book.rtf")
        for _ in range(RUNS):
            before = children_cpu()
            start = time.monotonic()
            done = subprocess.run([program, "-o", book] + arguments, env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            walls.append((time.monotonic() - start) * 1000)
            cpus.append((children_cpu() - before) * 1000)
            if done.returncode != 0:
                print(done.stderr.decode("utf-8", "replace"), file=sys.stderr)
                sys.exit(1)
            sizes.append(os.path.getsize(book))
    window_ms = window.get("runMs", 0) + window.get("saveAsMs", 0)
    out = {
        "families": window.get("families"),
        "windowRunMs": window.get("runMs"),
        "windowSaveAsMs": window.get("saveAsMs"),
        "windowSumMs": window_ms,
        "commandWallMs": statistics.median(walls),
        "commandCpuMs": statistics.median(cpus),
        "commandWallRuns": walls,
        "bookBytes": sizes[-1],
        "sameSizeAsWindow": all(s == window.get("savedBytes") for s in sizes),
    }
    if window_ms > 0:
        out["wallRatio"] = out["commandWallMs"] / window_ms
        out["cpuRatio"] = out["commandCpuMs"] / window_ms
        out["withinBound"] = out["wallRatio"] <= BOUND
    print(json.dumps(out))


if __name__ == "__main__":
    main()
