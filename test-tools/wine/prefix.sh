#!/usr/bin/env bash
# The tests' Wine prefix and the session they share. "create" makes a fresh
# prefix and leaves its session running, its server persistent and its
# background processes (services.exe, explorer.exe /desktop on the tests'
# display, winedevice.exe and the like, and KEEPER, which holds the desktop
# open) started with LOG as their standard error: a process of the session inherits the standard error of the process
# that started it, and ctest waits for a test's output to close, so that a
# test that started them would last as long as the session. "stop" ends the
# session and whatever the tests left running in it.
# Usage: prefix.sh create PREFIX ARCH LOG KEEPER WINE WINEBOOT WINESERVER | stop PREFIX WINESERVER
set -euo pipefail
action=$1 prefix=$2
export WINEPREFIX=$prefix

need() {
    if [ ! -x "$1" ]; then
        echo "prefix: Wine is not installed (${1##*/} not found); run scripts/bootstrap" >&2
        exit 1
    fi
}

case $action in
create)
    arch=$3 log=$4 keeper=$5 wine=$6 wineboot=$7 wineserver=$8
    need "$wine"
    need "$wineboot"
    need "$wineserver"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    : >"$log"
    # Without -p the server, and with it the session, would end with the last
    # test program, and the next test would start the session anew. The
    # server that makes the prefix's registry gives it its architecture.
    export WINEARCH=$arch
    fail() {
        cat "$log" >&2
        echo "prefix: the Wine session could not be started ($1)" >&2
        exit 1
    }
    {
        "$wineserver" -p &&
            "$wineboot" -i &&
            # A program that crashes, or calls an import that Wine could only
            # stub, then prints a backtrace and ends, instead of waiting in a
            # crash dialog until the test times out.
            "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    } </dev/null >>"$log" 2>&1 || fail "exit status $?"
    "$wine" "$keeper" </dev/null >>"$log" 2>&1 &
    for _ in $(seq 300); do
        ! grep -q '^holding the desktop' "$log" || exit 0
        sleep 0.1
    done
    fail "${keeper##*/} did not take the desktop within 30 s"
    ;;
stop)
    wineserver=$3
    need "$wineserver"
    # -k fails when no server runs, as when the prefix was never made.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    ;;
*)
    echo "usage: prefix.sh create|stop PREFIX ..." >&2
    exit 2
    ;;
esac
