#!/usr/bin/env bash
# installed-window.sh LAUNCHER DESKTOP SIZES
# Starts an installed program through its bin link LAUNCHER on a virtual X server
# and reads its main window's X properties, as a desktop does: the window class
# must be the StartupWMClass of the desktop file DESKTOP (what ties the window to
# its launcher), and the window icon must carry every size of SIZES (a
# comma-separated list of pixel sizes). Needs Xvfb, xdotool and xprop.
set -euo pipefail

launcher=$1
desktop=$2
sizes=$3
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/xvfb.sh"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || { echo "no StartupWMClass in $desktop" >&2; exit 1; }

start_xvfb 1024x768x24 "$work"
QT_QPA_PLATFORM=xcb "$launcher" >"$work/app.log" 2>&1 &
app_pid=$!
main=""
for _ in $(seq 300); do
    main=$(xdotool search --onlyvisible --name '^Orbelain[0-9][0-9]$' 2>/dev/null | head -n1 || true)
    [ -n "$main" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/app.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }

status=0
# WM_CLASS(STRING) = "instance", "class"
class_line=$(xprop -id "$main" WM_CLASS)
echo "$class_line"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$class_line")
if [ "$class" != "$wm_class" ]; then
    echo "FAIL: the window's class is '$class', the desktop file's StartupWMClass '$wm_class'"
    status=1
fi

# _NET_WM_ICON lists each image as "Icon (W x H):"; xprop cuts long properties
# short unless told a length.
icons=$(xprop -len 100000000 -id "$main" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' | sort -n -u | tr '\n' ' ')
echo "window icon sizes: $icons"
for size in ${sizes//,/ }; do
    if ! grep -q -w "${size}x${size}" <<<"$icons"; then
        echo "FAIL: the window icon has no ${size}x${size} image"
        status=1
    fi
done
exit "$status"
