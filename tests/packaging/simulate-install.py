#!/usr/bin/env python3
"""simulate-install.py DEB "ALT | ALT | ..."

Asks apt what `apt-get install --no-install-recommends DEB` would install on this
machine as it is, and on the same machine without any Japanese font: apt's own
view of the installed packages (its dpkg status file) with every package left out
that is one of the alternatives ALT or provides one of them. Nothing is installed:
apt runs in simulation mode against a copy of the status file.

Without the fonts, apt must install the first real alternative; with them (this
machine has one, as the build needs), it must install no font at all, which shows
that the probe tells the two machines apart.
"""
import os
import subprocess
import sys
import tempfile


def stanzas(text):
    return [s for s in text.split("\n\n") if s.strip()]


def field(stanza, name):
    value = None
    for line in stanza.splitlines():
        if value is not None and line[:1] in (" ", "\t"):
            value += " " + line.strip()
        elif line.startswith(name + ":"):
            value = line[len(name) + 1 :].strip()
        elif value is not None:
            break
    return value or ""


def names(relation):
    """Package names of a Depends/Provides value, without versions or arches."""
    out = set()
    for part in relation.replace("|", ",").split(","):
        part = part.strip()
        if part:
            out.add(part.split()[0].split(":")[0])
    return out


def simulate(deb, status):
    # A simulation changes nothing, so it need not wait for (or fail on) the lock
    # that an apt running beside it holds.
    cmd = ["apt-get", "-s", "-q", "install", "--no-install-recommends",
           "-o", "Debug::NoLocking=1", "-o", "Dir::State::status=" + status, deb]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("apt-get -s failed:\n" + run.stdout + run.stderr)
    return [line.split()[1] for line in run.stdout.splitlines() if line.startswith("Inst ")]


def main():
    # apt takes a path for a package file only when it looks like one.
    deb, group = os.path.abspath(sys.argv[1]), sys.argv[2]
    alternatives = [a.strip().split()[0] for a in group.split("|")]
    fonts = set(alternatives)
    with open("/var/lib/dpkg/status", encoding="utf-8") as f:
        installed = stanzas(f.read())

    def is_font(stanza):
        return field(stanza, "Package") in fonts or names(field(stanza, "Provides")) & fonts

    removed = sorted(field(s, "Package") for s in installed if is_font(s))
    kept = [s for s in installed if not is_font(s)]
    status = 0
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".status") as bare:
        bare.write("\n\n".join(kept) + "\n")
        bare.flush()
        without = simulate(deb, bare.name)
    with_fonts = simulate(deb, "/var/lib/dpkg/status")

    print("left out of the status:", " ".join(removed) or "(none)")
    print("without a Japanese font, apt installs:", " ".join(without) or "(nothing)")
    print("with this machine's fonts, apt installs:", " ".join(with_fonts) or "(nothing)")
    if not removed:
        print("FAIL: this machine has none of the fonts, so nothing was left out")
        status = 1
    if alternatives[0] not in without:
        print(f"FAIL: without a Japanese font apt does not install {alternatives[0]}")
        status = 1
    if set(with_fonts) & fonts:
        print("FAIL: apt installs a Japanese font although one is installed")
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
