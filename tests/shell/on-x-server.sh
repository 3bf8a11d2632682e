#!/usr/bin/env bash
# on-x-server.sh [--window-manager] PROGRAM [ARGS...]
# Runs a test program on a virtual X server of its own (Xvfb), with a window manager
# (openbox) when asked, and exits with the program's status.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xvfb.sh"
wm=""
if [ "${1:-}" = --window-manager ]; then
    wm=openbox
    shift
fi
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1280x1024x24 "$work"
if [ -n "$wm" ]; then
    # An empty configuration folder: openbox's defaults, whatever the machine has.
    XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # Wait until it has taken the screen (it sets the supporting-WM property). On a loaded
    # machine that takes seconds; the program must not start before it, or its windows
    # never get a frame. A clock deadline, not a count of tries: each try costs an xprop.
    deadline=$((SECONDS + 60))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if ! kill -0 "$wm_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox did not take the screen" >&2
            cat "$work/wm.log" >&2
            exit 1
        fi
        sleep 0.1
    done
fi
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
