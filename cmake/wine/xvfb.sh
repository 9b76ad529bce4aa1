#!/usr/bin/env bash
# A virtual X display for the GUI tests: "start" finds a free display number
# and leaves the server running, "stop" ends it, "run" runs a command on it.
# Usage: xvfb.sh start STATE_DIR XVFB | stop STATE_DIR | run STATE_DIR COMMAND...
set -euo pipefail
action=$1 state=$2
shift 2

# Ends the server of an earlier start, also one left by an interrupted run.
stop_server() {
    [ -f "$state/pid" ] || return 0
    local pid
    pid=$(cat "$state/pid")
    if [ "$(ps -p "$pid" -o comm= 2>/dev/null)" = Xvfb ]; then
        kill "$pid"
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$state/pid" "$state/display" "$state/number"
}

case $action in
start)
    xvfb=${1:-}
    if [ ! -x "$xvfb" ]; then
        echo "xvfb: Xvfb is not installed; run scripts/bootstrap" >&2
        exit 1
    fi
    mkdir -p "$state"
    stop_server
    # -displayfd makes the server pick the first free display and report it.
    # Its output goes to a file: ctest waits for every holder of its pipes.
    "$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$state/number" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
        if [ -s "$state/number" ]; then
            echo ":$(tr -d '\n' <"$state/number")" >"$state/display"
            echo "xvfb: display $(cat "$state/display")"
            exit 0
        fi
        kill -0 "$(cat "$state/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "xvfb: the server did not start:" >&2
    cat "$state/xvfb.log" >&2
    exit 1
    ;;
stop)
    stop_server
    ;;
run)
    if [ ! -s "$state/display" ]; then
        echo "xvfb: no display running; the test lacks its Xvfb fixture" >&2
        exit 1
    fi
    DISPLAY=$(cat "$state/display")
    export DISPLAY
    exec "$@"
    ;;
*)
    echo "usage: xvfb.sh start|stop|run STATE_DIR ..." >&2
    exit 2
    ;;
esac
