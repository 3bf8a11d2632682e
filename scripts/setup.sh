#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
# Idempotent: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-documentation-tools libqt6help6 libqt6sql6-sqlite qt6-translations-l10n
  qt6-l10n-tools libgl-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev
  fonts-dejavu-core fonts-ipafont-gothic fonts-vlgothic fonts-noto-cjk fonts-opensymbol
  fonts-urw-base35 xfonts-base
  python3 python3-fonttools unicode-data
  libreoffice-writer-nogui
  xvfb xauth xdotool imagemagick librsvg2-bin qt6ct openbox x11-utils
  desktop-file-utils appstream dpkg-dev file lintian man-db x11-utils
  clang libclang-rt-14-dev llvm clang-format-14
)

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
