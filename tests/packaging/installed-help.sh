#!/usr/bin/env bash
# installed-help.sh LAUNCHER HELPFILE
# Starts an installed program through its bin link LAUNCHER on a virtual X
# server, presses F1 and tells what opened: the help window ("Orbelain ヘルプ")
# when the program found its help file, the help's error box ("ヘルプ") when not.
# Then it hides HELPFILE and expects the error box, so that the probe is
# known to tell the two apart. Needs Xvfb and xdotool.
set -euo pipefail

launcher=$1
help=$2
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/xvfb.sh"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
stop_app() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        app_pid=""
    fi
}
cleanup() {
    stop_app
    [ -e "$work/Orbelain.HLP" ] && mv "$work/Orbelain.HLP" "$help"
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1024x768x24 "$work"

# find NAME-REGEX: the first visible window so named, or nothing.
find() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true; }

# probe: prints "help", "error" or "none" for what F1 opened.
probe() {
    QT_QPA_PLATFORM=xcb "$launcher" >"$work/app.log" 2>&1 &
    app_pid=$!
    local main=""
    for _ in $(seq 300); do
        main=$(find '^Orbelain[0-9][0-9]$')
        [ -n "$main" ] && break
        kill -0 "$app_pid" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/app.log" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$main" ] || { echo "the main window did not appear" >&2; exit 1; }
    xdotool windowfocus --sync "$main"
    xdotool key F1
    local seen=none
    for _ in $(seq 100); do
        if [ -n "$(find '^Orbelain ヘルプ$')" ]; then seen=help; break; fi
        if [ -n "$(find '^ヘルプ$')" ]; then seen=error; break; fi
        sleep 0.1
    done
    stop_app
    echo "$seen"
}

[ -L "$launcher" ] || { echo "no launcher at $launcher" >&2; exit 1; }
[ -f "$help" ] || { echo "no help file at $help" >&2; exit 1; }

status=0
found=$(probe)
echo "with the help file installed, F1 opened: $found"
[ "$found" = help ] || status=1

mv "$help" "$work/Orbelain.HLP"
missing=$(probe)
mv "$work/Orbelain.HLP" "$help"
echo "with the help file hidden, F1 opened: $missing"
[ "$missing" = error ] || status=1

exit "$status"
