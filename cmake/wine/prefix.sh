#!/usr/bin/env bash
# The tests' Wine prefix. "create" makes a fresh one and waits until Wine has
# finished writing it, so that the tests, which then start in parallel, find it
# complete; "stop" ends whatever the tests left running in it.
# Usage: prefix.sh create PREFIX ARCH WINEBOOT WINESERVER | stop PREFIX WINESERVER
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
    arch=$3 wineboot=$4 wineserver=$5
    need "$wineboot"
    need "$wineserver"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    WINEARCH=$arch "$wineboot" -i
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
