#!/usr/bin/env bash
# Builds the Debian package from the build folder build/ (or $1; scripts/build.sh makes
# it, as a RelWithDebInfo build that CPack strips), into build/package/, then checks it
# as a Debian maintainer would: lintian -EvIL +pedantic must report no error and no
# warning (its whole report is printed), and apt, asked what installing it with
# --no-install-recommends would bring, must bring a Japanese font on a machine that
# has none.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
out="$dir/package"
if [ ! -f "$dir/CPackConfig.cmake" ]; then
    echo "no configured build in $dir: run bash scripts/build.sh $dir first" >&2
    exit 1
fi
# Packs what the sources say now, not what was built last.
cmake --build "$dir" --parallel "$(nproc)"
rm -rf "$out"
mkdir -p "$out"
(cd "$dir" && cpack -G DEB -B "$PWD/package")
debs=("$out"/orbelain_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb in $out" >&2; exit 1; }
deb="${debs[0]}"
echo "== $deb"
dpkg-deb -f "$deb" Package Version Depends

status=0
echo "== lintian -EvIL +pedantic"
report=$(lintian -EvIL +pedantic --color never "$deb" 2>&1) || status=1
echo "${report:-(no tags)}"
if grep -E -q '^[EW]: ' <<<"$report"; then
    echo "lintian reports errors or warnings" >&2
    status=1
fi

echo "== apt-get install -s --no-install-recommends"
fonts=$(sed -n 's/^set(ORBELAIN_JAPANESE_FONT_DEPENDS "\(.*\)")$/\1/p' cmake/Packaging.cmake)
[ -n "$fonts" ] || { echo "no Japanese font dependency in cmake/Packaging.cmake" >&2; exit 1; }
python3 tests/packaging/simulate-install.py "$deb" "$fonts" || status=1
exit "$status"
