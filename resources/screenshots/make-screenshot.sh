#!/usr/bin/env bash
# Makes the screenshot the AppStream metainfo shows: the real main window with a
# sample book in it, on a virtual X server.
#
#   make-screenshot.sh [EXECUTABLE] [OUTPUT.png]
#
# EXECUTABLE defaults to build/bin/Orbelain, OUTPUT to main-window.png beside this
# script; SCREENSHOT_WIDTH and SCREENSHOT_HEIGHT size the window (760 x 520). The
# book holds the fonts fontconfig lists. Needs Xvfb (xvfb), xdotool and import
# (imagemagick).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$repo/scripts/xvfb.sh"
exe=${1:-$repo/build/bin/Orbelain}
out=${2:-$here/main-window.png}
width=${SCREENSHOT_WIDTH:-760}
height=${SCREENSHOT_HEIGHT:-520}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x "$exe" ] || { echo "no executable at $exe (build the program first)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1280x1024x24 "$work"

# Orbelain's windows are all titled "Orbelain" followed by the year.
windows() { xdotool search --onlyvisible --name '^Orbelain[0-9][0-9]$' 2>/dev/null || true; }

QT_QPA_PLATFORM=xcb LANG=${LANG:-C.UTF-8} "$exe" >"$work/app.log" 2>&1 &
app_pid=$!

main=""
for _ in $(seq 300); do
    main=$(windows | head -n1)
    [ -n "$main" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/app.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 1

# Room for more of the book than the designed 463 x 229; the window is resizable.
xdotool windowsize --sync "$main" "$width" "$height"

# No window manager runs here, so give the window the focus ourselves, then press
# F5 (Run) through the XTest extension, as a keyboard would.
xdotool windowfocus --sync "$main"
xdotool key F5

dialog=""
for _ in $(seq 300); do
    dialog=$(windows | grep -vx "$main" | head -n1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || { echo "the progress dialog did not appear" >&2; exit 1; }

# A finished run leaves the dialog up with its button turned to OK; Enter before
# that would stop the run. The dialog has finished once its picture has stayed
# the same for two seconds (the label reads 終了 and the bar is full).
last=""
calm=0
for _ in $(seq 1200); do
    now=$(import -window "$dialog" rgb:- 2>/dev/null | md5sum)
    if [ "$now" = "$last" ]; then
        calm=$((calm + 1))
        [ "$calm" -ge 10 ] && break
    else
        calm=0
        last=$now
    fi
    sleep 0.2
done
[ "$calm" -ge 10 ] || { echo "the run did not finish" >&2; exit 1; }
xdotool windowfocus --sync "$dialog"
xdotool key Return

for _ in $(seq 100); do
    [ "$(windows | wc -l)" -le 1 ] && break
    sleep 0.1
done
[ "$(windows | wc -l)" -le 1 ] || { echo "the progress dialog did not close" >&2; exit 1; }
sleep 1

eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "wrote $out (${WIDTH}x${HEIGHT})"
