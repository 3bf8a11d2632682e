#!/usr/bin/python3
"""Prints the benchmark's figures and ratios from the JSON files of orbelain_bench.

Usage: table.py RESULTS_DIR
The folder holds N.json (the run and the PageDown walk), N-held.json and N-drag.json for
each N, the same with "-both" after N for direction "両方", startup-bare-I.json and
startup-covered-I.json; and for each N help-N.json (the help in a fresh process) and
startx-N-I.json and floor-N-I.json (start-up on X of the program and of a bare Qt
window)."""

import glob
import json
import os
import re
import statistics
import sys

MB = 1e6


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def load_runs(folder):
    """One record per column: the run with its walks merged in, keyed (N, both)."""
    runs = {}
    failed = []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        match = re.fullmatch(r"(\d+)(-both)?(?:-(held|drag))?\.json", os.path.basename(path))
        if not match:
            continue
        data = load(path)
        if data is None:
            failed.append(os.path.basename(path))
            continue
        key = (int(match.group(1)), bool(match.group(2)))
        walk = match.group(3)
        record = runs.setdefault(key, {"walks": {}})
        record["walks"][walk or "pages"] = data
        # Each walk's figures from its own process.
        if walk is None:
            record.update({k: v for k, v in data.items()
                           if not k.startswith("held") and not k.startswith("drag")})
        else:
            record.update({k: v for k, v in data.items() if k.startswith(walk)})
    return [runs[k] for k in sorted(runs)], failed


def fmt(value, unit=""):
    if value is None:
        return "-"
    if isinstance(value, bool):
        return "yes" if value else "NO"
    if isinstance(value, float):
        text = "%.0f" % value if abs(value) >= 100 else "%.3g" % value
        return text + unit
    return str(value) + unit


def verdict(value, limit):
    return "ok" if value <= limit else "MISSED"


def per_family(r, key):
    return r[key] / r["families"] if key in r else None


def mem(r, prefix):
    if prefix + "ResidentKiB" not in r:
        return None
    return "%.0f (%.0f) MB" % (r[prefix + "ResidentKiB"] * 1024 / MB,
                               r[prefix + "HeapKiB"] * 1024 / MB)


def print_table(header, rows):
    widths = [max(len(str(line[i])) for line in [header, *rows]) for i in range(len(header))]
    for line in [header, *rows]:
        print("  ".join(str(c).ljust(widths[0]) if i == 0 else str(c).rjust(widths[i])
                        for i, c in enumerate(line)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    runs, failed = load_runs(sys.argv[1])
    if not runs:
        sys.exit("table.py: no results in " + sys.argv[1])
    header = ["", *("N = %d%s" % (r["n"], " 両方" if r["bothDirections"] else "") for r in runs)]
    rows = []

    def row(label, key=None, unit=" ms", get=None):
        values = [get(r) if get else r.get(key) for r in runs]
        rows.append([label, *(fmt(v, unit if not isinstance(v, bool) else "") for v in values)])

    row("Families in the book", "families", unit="")
    row("Start-up, outside the ratios:", get=lambda r: None)
    row("  Qt's font database", "qtFontDatabaseMs")
    row("  Qt's first font lookup", "qtFirstFontMs")
    row("  the five windows", "windowsMs")
    row("Run's viewport (800 × 600 window)", unit="",
        get=lambda r: "%d × %d" % tuple(r["runViewport"]) if "runViewport" in r else None)
    row("Run (F5 to the first painted book)", "runMs")
    row("  listing pass (builds the font index)", "listingMs")
    row("  classify-and-write loop", "loopMs")
    row("  close and first paint", "closeAndPaintMs")
    row("Ctrl+End with its paint", "ctrlEndMs")
    row("  once more, all laid out and drawn", "ctrlEndAgainMs")
    row("Select all with Copy", "selectAllCopyMs")
    row("  clipboard read back, all formats", "clipboardReadMs")
    row("Save As (dialog included)", "saveAsMs")
    row("  of it after the dialog", "saveAfterDialogMs")
    row("Limit: FreeType + HarfBuzz", "limitMs")
    row("Limit to draw: and load + render glyphs", "limitDrawMs")
    row("Bare QTextDocument layout", "qtLayoutMs")
    row("Peak resident memory (the run)", unit=" MiB", get=lambda r: r["peakResidentKiB"] / 1024.0)
    row("Costliest family (pump to pump)", "costliestFamilyMs")
    row("  median family", "medianFamilyMs")
    row("  before the first pump", "beforeFirstPumpMs")
    row("  after the last pump", "afterLastPumpMs")
    row("Families written / bar at the count", unit="",
        get=lambda r: "%d/%d, %d/%d" % (r["lines"] // 5, r["families"], r["barValue"],
                                        r["barMaximum"]))
    row("Browsing, viewport", unit="", get=lambda r: "%d × %d" % tuple(r["viewport"])
        if "viewport" in r else None)
    row("PageDown to the end: pages", "pageWalkPages", unit="")
    row("  reached the end / over budget", unit="",
        get=lambda r: "%s / %s" % (fmt(r.get("pageWalkAtEnd")), fmt(r.get("pageWalkOverBudget")))
        if "pageWalkAtEnd" in r else None)
    row("  CPU", "pageWalkCpuMs")
    row("  CPU per page", "pageWalkCpuPerPageMs")
    row("  read calls / KiB read per page", unit="",
        get=lambda r: "%.1f / %.0f" % (r["pageWalkReadCallsPerPage"], r["pageWalkReadKiBPerPage"])
        if "pageWalkReadCallsPerPage" in r else None)
    row("  costliest page / median page", unit="",
        get=lambda r: "%s / %s" % (fmt(r["pageWalkCostliestPageMs"], " ms"),
                                   fmt(r["pageWalkMedianPageMs"], " ms"))
        if "pageWalkPages" in r else None)
    row("  CPU per family", get=lambda r: per_family(r, "pageWalkCpuMs"))
    row("  least work to draw, per family", get=lambda r: per_family(r, "limitDrawMs"))
    row("Memory, resident (heap in use):", get=lambda r: None)
    row("  before the run", unit="", get=lambda r: mem(r, "beforeRun"))
    row("  after the run", unit="", get=lambda r: mem(r, "afterRun"))
    row("  heap the clipboard's copy held, released", unit=" MB",
        get=lambda r: r["clipboardCopyKiB"] * 1024 / MB if "clipboardCopyKiB" in r else None)
    row("  after PageDown to the end", unit="", get=lambda r: mem(r, "afterWalk"))
    row("  after Delete all", unit="", get=lambda r: mem(r, "afterDelete"))
    row("  and malloc_trim(0)", unit="", get=lambda r: mem(r, "afterDeleteTrim"))
    row("  Delete-all box opened in", "deleteBoxMs")
    row("PageDown held, 30 a second: presses", "heldPresses", unit="")
    row("  behind, longest / median", unit="",
        get=lambda r: "%s / %s" % (fmt(r["heldBehindMaxMs"], " ms"),
                                   fmt(r["heldBehindMedianMs"], " ms"))
        if "heldBehindMaxMs" in r else None)
    row("  paints / longest without one", unit="",
        get=lambda r: "%d / %s" % (r["heldPaints"], fmt(r["heldLongestBetweenPaintsMs"], " ms"))
        if "heldPaints" in r else None)
    row("  reached the end", "heldAtEnd", unit="")
    row("  CPU", "heldCpuMs")
    row("Scroll bar dragged, 200 moves in 20 s", unit="",
        get=lambda r: "%d moves, %d merged" % (r["dragMoves"], r["dragMerged"])
        if "dragMoves" in r else None)
    row("  behind, longest / median", unit="",
        get=lambda r: "%s / %s" % (fmt(r["dragBehindMaxMs"], " ms"),
                                   fmt(r["dragBehindMedianMs"], " ms"))
        if "dragBehindMaxMs" in r else None)
    row("  paints / longest without one", unit="",
        get=lambda r: "%d / %s" % (r["dragPaints"], fmt(r["dragLongestBetweenPaintsMs"], " ms"))
        if "dragPaints" in r else None)
    row("  reached the bottom", "dragAtEnd", unit="")
    row("  CPU", "dragCpuMs")
    print_table(header, rows)

    print()
    print("Ratios (target):")
    results = []

    def ratio(label, value, limit):
        if value is None:
            results.append(False)
            print("  %-60s %9s  (<= %g)  MISSING" % (label, "-", limit))
            return
        results.append(value <= limit)
        print("  %-60s %9.3f  (<= %g)  %s" % (label, value, limit, verdict(value, limit)))

    def get(r, key):
        return r.get(key) if r else None

    for both in (False, True):
        by_n = {r["n"]: r for r in runs if r["bothDirections"] == both}
        tag = " 両方" if both else ""
        for n in (1000, 10000):
            if n in by_n:
                r = by_n[n]
                ratio("run / limit at N = %d%s" % (n, tag), r["runMs"] / r["limitMs"], 3)
        for n in (10000, 30000):
            if n in by_n:
                r = by_n[n]
                ratio("run / limit at N = %d%s, the many-font target" % (n, tag),
                      r["runMs"] / r["limitMs"], 1.5)
        if 1000 in by_n and 10000 in by_n:
            small, large = by_n[1000], by_n[10000]
            ratio("run per family at 10,000 / at 1,000%s" % tag,
                  (large["runMs"] / large["families"]) / (small["runMs"] / small["families"]),
                  1.25)
            a, b = small.get("pageWalkCpuPerPageMs"), large.get("pageWalkCpuPerPageMs")
            ratio("CPU per page at 10,000 / at 1,000%s" % tag,
                  b / a if a and b else None, 1.25)
        for r in sorted(by_n.values(), key=lambda r: r["n"]):
            n = r["n"]
            at = "at N = %d%s" % (n, tag)
            copy = r["selectAllCopyMs"] + r["clipboardReadMs"]
            ratio("Save As / run %s" % at, r["saveAsMs"] / r["runMs"], 1)
            ratio("  of it after the dialog / run %s" % at, r["saveAfterDialogMs"] / r["runMs"], 1)
            ratio("Select all, Copy and read back / run %s" % at, copy / r["runMs"], 1)
            ratio("Ctrl+End with paint / run %s" % at, r["ctrlEndMs"] / r["runMs"], 0.05)
            gap = max(r["beforeFirstPumpMs"], r["afterLastPumpMs"])
            ratio("longest stretch outside a family / costliest family %s" % at,
                  gap / r["costliestFamilyMs"], 1)
            walked = r.get("pageWalkAtEnd") and not r.get("pageWalkOverBudget")
            browse = per_family(r, "pageWalkCpuMs") if walked else None
            ratio("browsing CPU per family / least work to draw %s" % at,
                  browse / per_family(r, "limitDrawMs") if browse else None, 3)
            grown = (r["afterWalkResidentKiB"] - r["afterRunResidentKiB"]) * 1024 / MB \
                if walked and "afterWalkResidentKiB" in r else None
            ratio("resident MB after browsing - after the run %s" % at, grown, 100)
            back = abs(r["afterDeleteTrimResidentKiB"] - r["beforeRunResidentKiB"]) * 1024 / MB \
                if "afterDeleteTrimResidentKiB" in r else None
            ratio("resident MB after Delete all, |less before the run| %s" % at, back, 30)
            for walk, label in (("held", "PageDown held"), ("drag", "scroll bar dragged")):
                done = r.get(walk + "AtEnd") and not r.get(walk + "Stopped") and \
                    r.get(walk + "Unshown") == 0
                ratio("%s: longest behind, s, %s" % (label, at),
                      r[walk + "BehindMaxMs"] / 1000 if done else None, 1)

    bare = [load(p) for p in sorted(glob.glob(os.path.join(sys.argv[1], "startup-bare-*.json")))]
    covered = [load(p) for p in
               sorted(glob.glob(os.path.join(sys.argv[1], "startup-covered-*.json")))]
    if bare or covered:
        print()
        print("Start-up on 10,000 Latin-only families, median of %d: none covers the windows'"
              " texts / IPA Gothic added" % len(bare))
        for key, label in (("mainWindowMs", "main window shown"),
                           ("saveDialogMs", "first Save As dialog opened"),
                           ("deleteBoxMs", "first Delete-all box opened")):
            a = [r[key] for r in bare if r and r.get("ok")]
            b = [r[key] for r in covered if r and r.get("ok")]
            if not a or not b or len(a) != len(bare) or len(b) != len(covered):
                ratio(label + ": a case did not complete", None, 2)
                continue
            ma, mb = statistics.median(a), statistics.median(b)
            print("  %-40s %9.1f ms / %9.1f ms" % (label, ma, mb))
            ratio("  " + label + ", without / with", ma / mb, 2)

    help_by_n = {}
    for path in glob.glob(os.path.join(sys.argv[1], "help-*.json")):
        match = re.fullmatch(r"help-(\d+)\.json", os.path.basename(path))
        data = load(path)
        if match and data:
            help_by_n[int(match.group(1))] = data
    if help_by_n:
        print()
        ns = sorted(help_by_n)
        print("Help, from the request to its window shown (fresh process, IPA Gothic added):")
        cases = ["f1", "contents", "topics"] + ["popup%d" % c for c in range(500, 550, 10)]
        print_table(["", *("N = %d" % n for n in ns)],
                    [[c, *(fmt(help_by_n[n].get(c, {}).get("ms") if help_by_n[n].get(c, {})
                                   .get("opened") else None, " ms") for n in ns)]
                     for c in cases])
        if 1000 in help_by_n:
            for n in ns:
                if n == 1000:
                    continue
                for c in cases:
                    a = help_by_n[1000].get(c, {})
                    b = help_by_n[n].get(c, {})
                    ratio("help %s at %d / at 1,000" % (c, n),
                          b["ms"] / a["ms"] if a.get("opened") and b.get("opened") else None, 2)

    def medians(prefix, n):
        found = [load(p) for p in
                 sorted(glob.glob(os.path.join(sys.argv[1], "%s-%d-*.json" % (prefix, n))))]
        found = [r for r in found if r and r.get("ok")]
        if not found:
            return None
        return {k: statistics.median(r[k] for r in found)
                for k in ("mappedMs", "idleMs", "idleCpuMs", "idleResidentKiB")}

    start_ns = sorted({int(m.group(1)) for p in glob.glob(os.path.join(sys.argv[1], "startx-*.json"))
                       for m in [re.fullmatch(r"startx-(\d+)-\d+\.json", os.path.basename(p))]
                       if m})
    if start_ns:
        print()
        print("Start-up on X from exec, median of 3 (IPA Gothic added): the program / a bare Qt"
              " window")
        rows_x = []
        figures = {n: (medians("startx", n), medians("floor", n)) for n in start_ns}
        for key, label, unit, scale in (("mappedMs", "window mapped", " ms", 1),
                                        ("idleMs", "idle (within 50 ms)", " ms", 1),
                                        ("idleCpuMs", "processor time to idle", " ms", 1),
                                        ("idleResidentKiB", "resident memory at idle", " MB",
                                         1024 / MB)):
            rows_x.append([label, *("%s / %s" % (fmt(p[key] * scale if p else None, unit),
                                                 fmt(f[key] * scale if f else None, unit))
                                    for p, f in (figures[n] for n in start_ns))])
        print_table(["", *("N = %d" % n for n in start_ns)], rows_x)
        for n in start_ns:
            p, f = figures[n]
            ratio("start-up CPU / bare Qt window's at N = %d" % n,
                  p["idleCpuMs"] / f["idleCpuMs"] if p and f else None, 1.3)
        if 1000 in figures and 30000 in figures:
            small, large = figures[1000][0], figures[30000][0]
            ratio("start-up resident memory at 30,000 / at 1,000",
                  large["idleResidentKiB"] / small["idleResidentKiB"] if small and large
                  else None, 2)

    checks = all(r["walks"]["pages"].get("complete") and
                 all(w.get("ok") for w in r["walks"].values()) for r in runs
                 if "pages" in r["walks"])
    print()
    if failed:
        print("No figures from: %s" % ", ".join(failed))
    print("Every family written, bar at the count, commands and walks done: %s" % fmt(checks))
    print("Targets met: %d of %d" % (sum(results), len(results)))
    return 0 if checks and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
