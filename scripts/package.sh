#!/usr/bin/env bash
# Builds the Debian package from the build folder build/ (or the folder given; scripts/
# build.sh makes it, as a RelWithDebInfo build that CPack strips), into <folder>/package/,
# then checks it as a Debian maintainer would: lintian -EvIL +pedantic must report no
# error and no warning (its whole report is printed), and apt, asked what installing it
# with --no-install-recommends would bring, must bring a Japanese font on a machine that
# has none. With --no-check it only builds (debian/rules, which runs this, leaves the
# checks to whoever ran dpkg-buildpackage).
set -euo pipefail
cd "$(dirname "$0")/.."
check=yes
if [ "${1:-}" = --no-check ]; then
    check=no
    shift
fi
dir="${1:-build}"
out="$dir/package"
if [ ! -f "$dir/CPackConfig.cmake" ]; then
    echo "no configured build in $dir: run bash scripts/build.sh $dir first" >&2
    exit 1
fi
# Packs what the sources say now, not what was built last; file times in the package
# are the release's (CPack dates its archives so).
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}"
export SOURCE_DATE_EPOCH
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
rm -rf "$out"
mkdir -p "$out"
# CPack gives the archive's members the modes of the files it writes, which follow the
# umask: the package's are Debian's usual ones whoever builds it.
(cd "$dir" && umask 022 && cpack -G DEB -B "$PWD/package")
debs=("$out"/orbelain_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb in $out" >&2; exit 1; }
deb="${debs[0]}"
echo "== $deb"
dpkg-deb -f "$deb" Package Version Depends
[ "$check" = yes ] || exit 0

status=0
echo "== lintian -EvIL +pedantic"
report=$(lintian -EvIL +pedantic --color never "$deb" 2>&1) || status=1
echo "${report:-(no tags)}"
if grep -E -q '^[EW]: ' <<<"$report"; then
    echo "lintian reports errors or warnings" >&2
    status=1
fi

echo "== apt-get install -s --no-install-recommends"
fonts=$(sed -n 's/^ *\(fonts-[^,]*\),\?$/\1/p' debian/control)
[ -n "$fonts" ] || { echo "no Japanese font dependency in debian/control" >&2; exit 1; }
python3 tests/packaging/simulate-install.py "$deb" "$fonts" || status=1
exit "$status"
