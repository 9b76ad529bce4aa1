#!/usr/bin/env bash
# The tests' Wine prefix. "create" makes a fresh one and waits until Wine has
# finished writing it, so that the tests, which then start in parallel, find it
# complete; "stop" ends whatever the tests left running in it.
# Usage: prefix.sh create PREFIX ARCH WINE WINEBOOT WINESERVER | stop PREFIX WINESERVER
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
    arch=$3 wine=$4 wineboot=$5 wineserver=$6
    need "$wine"
    need "$wineboot"
    need "$wineserver"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    WINEARCH=$arch "$wineboot" -i
    # A program that crashes, or calls an import that Wine could only stub,
    # then prints a backtrace and ends, instead of waiting in a crash dialog
    # until the test times out.
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    "$wineserver" -w
    test -f "$prefix/system.reg"
    ;;
stop)
    wineserver=$3
    need "$wineserver"
    # -k fails when no server runs, which is the usual case here.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    ;;
*)
    echo "usage: prefix.sh create|stop PREFIX ..." >&2
    exit 2
    ;;
esac
