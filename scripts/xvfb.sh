# Sourced by the scripts that drive the real windows: `start_xvfb WxHxD FOLDER` starts an
# X server on a display it picks itself, exports DISPLAY and sets xvfb_pid (the caller
# kills it). FOLDER receives the display number and the server's log.
start_xvfb() {
    local screen="$1" folder="$2"
    # -noreset: an X server resets when its last client leaves, and refuses connections
    # while it does; a probe (xdotool, xprop) that ends just before the program connects
    # would leave the program without a display.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$folder/display" \
        2>"$folder/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$folder/display" ]; then
        echo "Xvfb did not start" >&2
        cat "$folder/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$folder/display")"
}
