#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12; with
# --program, only what building and running the program needs (not LibreOffice, clang,
# Xvfb or the other tools of the tests). Idempotent: only missing packages are installed.
set -euo pipefail

# What the program's build and the program itself need: the compiler and build tools
# (dpkg-dev reads the release's time from debian/changelog), Qt with its help generator,
# Japanese translations and window plugins, fontconfig, FreeType and HarfBuzz, cairo and
# zlib for the PDF of the book, xcb for the frames around the windows, and a Japanese face for the
# windows.
packages=(
  build-essential dpkg-dev cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-documentation-tools libqt6help6 libqt6sql6-sqlite qt6-translations-l10n
  qt6-qpa-plugins libgl-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libcairo2-dev zlib1g-dev libxcb1-dev
  fonts-ipafont-gothic
)
case "${1:-}" in
--program) ;;
"") packages+=(
  git qt6-l10n-tools
  fonts-dejavu-core fonts-vlgothic fonts-noto-cjk fonts-opensymbol fonts-noto-color-emoji
  fonts-urw-base35 xfonts-base
  python3 python3-fonttools unicode-data
  libreoffice-writer-nogui poppler-utils qpdf
  xvfb xauth xdotool imagemagick librsvg2-bin qt6ct openbox x11-utils
  desktop-file-utils appstream file lintian man-db x11-utils
  clang libclang-rt-14-dev llvm clang-format-14 clang-tidy-14
) ;;
*) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
