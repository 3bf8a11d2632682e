#!/usr/bin/python3
"""Prints the benchmark's figures and ratios from the JSON files of orbelain_bench."""

import json
import sys


def load(paths):
    runs = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            runs.append(json.load(f))
    runs.sort(key=lambda r: r["n"])
    return runs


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


def main():
    runs = load(sys.argv[1:])
    if not runs:
        sys.exit("usage: table.py RESULT.json ...")
    by_n = {r["n"]: r for r in runs}
    header = ["", *("N = %d" % r["n"] for r in runs)]
    rows = []

    def row(label, key=None, unit=" ms", get=None):
        values = [get(r) if get else r.get(key) for r in runs]
        rows.append([label, *(fmt(v, unit if not isinstance(v, bool) else "") for v in values)])

    row("Start-up, outside the ratios:", get=lambda r: None)
    row("  Qt's font database", "qtFontDatabaseMs")
    row("  Qt's first font lookup", "qtFirstFontMs")
    row("  our font index", "fontIndexMs")
    row("  the five windows", "windowsMs")
    row("Run (F5 to the first painted book)", "runMs")
    row("  listing pass", "listingMs")
    row("  classify-and-write loop", "loopMs")
    row("  close and first paint", "closeAndPaintMs")
    row("Ctrl+End with its paint", "ctrlEndMs")
    row("  once more, all laid out and drawn", "ctrlEndAgainMs")
    row("Select all with Copy", "selectAllCopyMs")
    row("  clipboard read back, all formats", "clipboardReadMs")
    row("Save As (dialog included)", "saveAsMs")
    row("  of it after the dialog", "saveAfterDialogMs")
    row("Limit: FreeType + HarfBuzz", "limitMs")
    row("Bare QTextDocument layout", "qtLayoutMs")
    row("Peak resident memory", unit=" MiB", get=lambda r: r["peakResidentKiB"] / 1024.0)
    row("Costliest family (pump to pump)", "costliestFamilyMs")
    row("  median family", "medianFamilyMs")
    row("  before the first pump", "beforeFirstPumpMs")
    row("  after the last pump", "afterLastPumpMs")
    row("Families written / bar at the count", unit="",
        get=lambda r: "%d/%d, %d/%d" % (r["lines"] // 5, r["n"], r["barValue"], r["barMaximum"]))

    widths = [max(len(str(line[i])) for line in [header, *rows]) for i in range(len(header))]
    for line in [header, *rows]:
        print("  ".join(str(c).ljust(widths[0]) if i == 0 else str(c).rjust(widths[i])
                        for i, c in enumerate(line)))

    print()
    print("Ratios (target):")
    results = []

    def ratio(label, value, limit):
        results.append(value <= limit)
        print("  %-52s %7.3f  (<= %g)  %s" % (label, value, limit, verdict(value, limit)))

    for n in (1000, 10000):
        if n in by_n:
            r = by_n[n]
            ratio("run / limit at N = %d" % n, r["runMs"] / r["limitMs"], 3)
    if 1000 in by_n and 10000 in by_n:
        small, large = by_n[1000], by_n[10000]
        ratio("run per family at 10,000 / at 1,000",
              (large["runMs"] / large["n"]) / (small["runMs"] / small["n"]), 1.25)
    for r in runs:
        n = r["n"]
        copy = r["selectAllCopyMs"] + r["clipboardReadMs"]
        ratio("Save As / run at N = %d" % n, r["saveAsMs"] / r["runMs"], 1)
        ratio("  of it after the dialog / run at N = %d" % n, r["saveAfterDialogMs"] / r["runMs"], 1)
        ratio("Select all, Copy and read back / run at N = %d" % n, copy / r["runMs"], 1)
        ratio("Ctrl+End with paint / run at N = %d" % n, r["ctrlEndMs"] / r["runMs"], 0.05)
        gap = max(r["beforeFirstPumpMs"], r["afterLastPumpMs"])
        ratio("longest stretch outside a family / costliest family, N = %d" % n,
              gap / r["costliestFamilyMs"], 1)
    if 1000 in by_n and "qtLayoutMs" in by_n[1000]:
        r = by_n[1000]
        print("  %-52s %7.3f  (contrast)" % ("bare QTextDocument / limit at N = 1000",
                                            r["qtLayoutMs"] / r["limitMs"]))
        print("  %-52s %7.3f  (contrast)" % ("run / bare QTextDocument at N = 1000",
                                            r["runMs"] / r["qtLayoutMs"]))
    checks = all(r["ok"] and r["complete"] for r in runs)
    print()
    print("Every family written, bar at the count, commands done: %s" % fmt(checks))
    print("Targets met: %d of %d" % (sum(results), len(results)))
    return 0 if checks else 1


if __name__ == "__main__":
    sys.exit(main())
