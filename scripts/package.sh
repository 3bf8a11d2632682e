#!/usr/bin/env bash
# Builds the Debian package from the build folder build/ (or the folder given; scripts/
# build.sh makes it, as a RelWithDebInfo build that CPack strips), into <folder>/package/.
# --no-build packs the folder as it stands. The package's checks (lintian -EvIL +pedantic
# with no error and no warning, apt bringing a Japanese font, the installed files) are
# the package_layout test's (label packaging), which packs it this way: in build/,
# `ctest -R package_layout` packs and checks it. debian/rules packs with this script too.
set -euo pipefail
cd "$(dirname "$0")/.."
build=yes
if [ "${1:-}" = --no-build ]; then
    build=no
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
if [ "$build" = yes ]; then
    cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
fi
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
