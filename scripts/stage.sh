# Sourced by the test and CI scripts: `stage NAME SECONDS COMMAND...` runs one stage
# under its time budget and reports what it took, so a stage that slows down shows
# before the whole run outgrows its limit.
stage() {
    local name="$1" budget="$2"
    shift 2
    local start=$SECONDS status=0
    echo "== stage $name (budget ${budget} s)"
    timeout --foreground --kill-after=30 "$budget" "$@" || status=$?
    local took=$((SECONDS - start))
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "== stage $name ran past its budget of ${budget} s" >&2
    elif [ "$status" -ne 0 ]; then
        echo "== stage $name failed (status $status) after ${took} s" >&2
    else
        echo "== stage $name took ${took} s of ${budget} s"
    fi
    return "$status"
}
