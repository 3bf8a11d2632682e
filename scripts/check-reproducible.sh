#!/usr/bin/env bash
# Builds the package the Debian way, `dpkg-buildpackage -us -uc -b`, from a copy of the
# sources (the tracked files, as they are now) in a scratch folder, checks its .changes
# (and the .deb and .buildinfo it lists) with lintian -EvIL +pedantic, and compares the
# package with a second build of the same sources: the .deb given (scripts/package.sh's,
# built elsewhere), or, without one, a second dpkg-buildpackage from another copy, whose
# files carry other times and which builds under another umask. The two must have the
# same SHA-256; where they differ, the files that differ are named.
set -euo pipefail
cd "$(dirname "$0")/.."
reference="${1:-}"
jobs="${JOBS:-$(nproc)}"
work=$(mktemp -d /tmp/orbelain-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build NAME [touch-date]: dpkg-buildpackage in $work/NAME/orbelain; the .deb ends in
# $work/NAME.
build() {
    local name="$1" stamp="${2:-}" tree="$work/$1/orbelain"
    mkdir -p "$tree"
    # -m: the copies' files get the time of copying, not the originals'.
    git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf - | tar -xmf - -C "$tree"
    if [ -n "$stamp" ]; then
        find "$tree" -exec touch -h -d "$stamp" {} +
    fi
    echo "== dpkg-buildpackage -us -uc -b in $tree"
    if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/$name.log" 2>&1; then
        cat "$work/$name.log" >&2
        echo "dpkg-buildpackage failed" >&2
        return 1
    fi
}

status=0
build first
changes=("$work"/first/*.changes)
echo "== lintian -EvIL +pedantic ${changes[0]##*/}"
report=$(lintian -EvIL +pedantic --color never "${changes[0]}" 2>&1) || status=1
echo "${report:-(no tags)}"
if grep -E -q '^[EW]: ' <<<"$report"; then
    echo "lintian reports errors or warnings" >&2
    status=1
fi

debs=("$work"/first/*.deb)
if [ -n "$reference" ]; then
    other="$reference"
else
    (umask 0002 && build second "2001-02-03 04:05:06")
    other=$(ls "$work"/second/*.deb)
fi
sha256sum "${debs[0]}" "$other"
if ! cmp -s "${debs[0]}" "$other"; then
    echo "the two builds differ:" >&2
    mkdir -p "$work/a" "$work/b"
    dpkg-deb -R "${debs[0]}" "$work/a"
    dpkg-deb -R "$other" "$work/b"
    diff -r "$work/a" "$work/b" >&2 || true
    (cd "$work/a" && find . -printf '%M %u %g %TY-%Tm-%Td %p\n' | sort) >"$work/a.list"
    (cd "$work/b" && find . -printf '%M %u %g %TY-%Tm-%Td %p\n' | sort) >"$work/b.list"
    diff "$work/a.list" "$work/b.list" >&2 || true
    status=1
fi
exit "$status"
