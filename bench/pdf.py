#!/usr/bin/python3
"""The book's PDF export against LibreOffice converting the program's own RTF of it.

On a font set, builds the book (all classes, four sizes, direction "両方") with the
command line, each in a fresh process on the offscreen platform: as RTF, then as PDF,
each RUNS times (3 unless told), and takes the medians. The PDF export's time is the PDF
run's less the RTF run's (the same run, then the other writer), as wall time and as
processor time (user and system, steadier on a loaded machine); its memory is the PDF
run's peak resident size less the RTF run's. Then LibreOffice converts that RTF to PDF
(`soffice --headless --convert-to pdf`, a profile of its own, made by a first conversion
that is not timed), as often. Prints one JSON object with the times, the peak memory, the
page counts and the file sizes, and the issue's bounds: export at most 1/3 of
LibreOffice's time, memory at most 150 MB above the run's, file at most LibreOffice's
size.

Usage: pdf.py SET_FOLDER ORBELAIN [--no-libreoffice] [--runs RUNS]
       pdf.py --table RESULTS_DIR   (the N-pdf.json files, one line each)
"""

import glob
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ARGUMENTS = ["--classes", "symbol,ansi,shiftjis", "--sizes", "8,12,30,60", "--direction", "both"]


def timed(command, env):
    """Wall seconds, processor seconds and peak resident KB of one child, alone."""
    with tempfile.TemporaryFile() as err:
        start = time.monotonic()
        child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        if os.waitstatus_to_exitcode(status) != 0:
            err.seek(0)
            print(err.read().decode("utf-8", "replace"), file=sys.stderr)
            sys.exit(1)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def median_of(runs, command, env):
    """The medians of wall seconds, processor seconds and peak KB over runs runs."""
    results = [timed(command, env) for _ in range(runs)]
    return tuple(statistics.median(r[i] for r in results) for i in range(3))


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    m = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(m.group(1)) if m else 0


def families(set_folder):
    with open(os.path.join(set_folder, "manifest.tsv"), encoding="utf-8") as f:
        return sum(1 for line in f if line.strip())


def table(folder):
    print("PDF export against LibreOffice converting the RTF (bounds: time 1/3, +150 MB,"
          " size 1x):")
    for path in sorted(glob.glob(os.path.join(folder, "*-pdf.json"))):
        with open(path, encoding="utf-8") as f:
            r = json.load(f)
        lo = r.get("libreOfficeS")
        print("  %6d families: export %6.2f s (%.2f ms a family, %.2f ms of processor time),"
              " +%3.0f MB, %7.1f MB, %5d pages;"
              " LibreOffice %s s, %s MB, %s pages" % (
                  r["families"], r["exportS"], r["exportMsPerFamily"],
                  r.get("exportCpuMsPerFamily", 0), r["exportExtraMB"],
                  r["pdfBytes"] / 1e6, r["pdfPages"],
                  "%.2f" % lo if lo else "-",
                  "%.1f" % (r["libreOfficeBytes"] / 1e6) if lo else "-",
                  r.get("libreOfficePages", "-")))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--table":
        table(sys.argv[2])
        return
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        at = args.index("--runs")
        if at + 1 >= len(args) or not args[at + 1].isdigit() or int(args[at + 1]) < 1:
            sys.exit(__doc__)
        runs = int(args[at + 1])
        del args[at:at + 2]
    with_libreoffice = "--no-libreoffice" not in args
    args = [a for a in args if a != "--no-libreoffice"]
    if len(args) != 2:
        sys.exit(__doc__)
    set_folder, program = args
    env = dict(os.environ, FONTCONFIG_FILE=os.path.abspath(os.path.join(set_folder, "fonts.conf")),
               QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    out = {"families": families(set_folder), "runs": runs}
    with tempfile.TemporaryDirectory() as folder:
        rtf = os.path.join(folder, "book.rtf")
        pdf = os.path.join(folder, "book.pdf")
        rtf_wall, rtf_cpu, rtf_kb = median_of(runs, [program, "-o", rtf] + ARGUMENTS, env)
        pdf_wall, pdf_cpu, pdf_kb = median_of(runs, [program, "-o", pdf] + ARGUMENTS, env)
        out.update({
            "rtfRunS": rtf_wall,
            "pdfRunS": pdf_wall,
            "exportS": pdf_wall - rtf_wall,
            "exportCpuS": pdf_cpu - rtf_cpu,
            "exportMsPerFamily": (pdf_wall - rtf_wall) * 1000 / max(1, out["families"]),
            "exportCpuMsPerFamily": (pdf_cpu - rtf_cpu) * 1000 / max(1, out["families"]),
            "exportExtraMB": max(0, pdf_kb - rtf_kb) / 1024,
            "pdfBytes": os.path.getsize(pdf),
            "pdfPages": pages(pdf),
            "rtfBytes": os.path.getsize(rtf),
        })
        if with_libreoffice:
            profile = "file://" + os.path.join(folder, "profile")
            lo = ["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                  "pdf", "--outdir", os.path.join(folder, "lo"), rtf]
            timed(lo, env)  # makes the profile
            lo_wall, lo_cpu, lo_kb = median_of(runs, lo, env)
            converted = os.path.join(folder, "lo", "book.pdf")
            out.update({
                "libreOfficeS": lo_wall,
                "libreOfficeCpuS": lo_cpu,
                "libreOfficePeakMB": lo_kb / 1024,
                "libreOfficeBytes": os.path.getsize(converted),
                "libreOfficePages": pages(converted),
                "timeWithinBound": out["exportS"] <= lo_wall / 3,
                "sizeWithinBound": out["pdfBytes"] <= os.path.getsize(converted),
            })
    out["memoryWithinBound"] = out["exportExtraMB"] <= 150
    print(json.dumps(out))


if __name__ == "__main__":
    main()
