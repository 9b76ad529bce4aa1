#!/usr/bin/env bash
# Starts kanvo.exe many times under Wine on two busy cores, to find the rare
# start that dies: for each Windows build named, on a bare X server and under
# openbox, at 96 and 192 dpi, STARTS starts, each driven by kanvo_driver's
# press scenario (the window found, the button pressed twice, the window
# closed, exit code 0). The density is set by a `wine reg add` just before the
# first start at it, and every third start follows a `wine reg add` of a
# locale setting, as a user's change of settings would. Then, on the bare
# server, SESSIONS starts each in a session that a `wine reg add` without a
# display began, whose desktop has none, so that no window can be made: each
# must say so in one line and end with status 1. Every start's output is kept
# in OUT; a failed start's is printed in full, and each configuration's tally
# in one line. Not part of the suite: it takes about a second a start. Run
# from the repository's root after building the presets:
#   test-tools/wine/start_stress.sh [--starts N] [--sessions N] [--out FOLDER] BUILD...
# for instance test-tools/wine/start_stress.sh build/mingw-x64 build/mingw-i686
# Exit status: 0 when every start passed, 1 when one failed, 2 for a usage
# error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
starts=100
sessions=10
# Debian's, which has the X library that xvfb.py needs for openbox.
python=/usr/bin/python3
out=${TMPDIR:-/tmp}/start-stress.$$

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
}

while [ $# -gt 0 ]; do
    case $1 in
    --starts) starts=$2 && shift 2 ;;
    --sessions) sessions=$2 && shift 2 ;;
    --out) out=$2 && shift 2 ;;
    -h | --help) usage && exit 0 ;;
    -*) echo "start_stress.sh: unknown option $1 (see --help)" >&2 && exit 2 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "start_stress.sh: name at least one Windows build folder (see --help)" >&2
    exit 2
fi

mkdir -p "$out"
busy=()
cleanup() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
# The load: one endless loop on each of the two cores that Wine gets.
for core in 0 1; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    busy+=($!)
done

design=$root/test-program/e2e/design.table
press=$root/test-program/e2e/press.txt
failed=0
for build in "$@"; do
    bin=$(cd "$build" && pwd)/bin
    if file "$bin/kanvo.exe" | grep -q 'PE32+'; then arch=win64; else arch=win32; fi
    for desktop in bare openbox; do
        name=$(basename "$build")-$desktop
        state=$out/$name.xvfb.json
        prefix=$out/$name.prefix
        options=()
        [ "$desktop" = bare ] || options=(--window-manager)
        "$python" "$root/test-tools/xvfb.py" start "$state" "${options[@]}" >/dev/null
        export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
        run() { taskset -c 0,1 "$python" "$root/test-tools/xvfb.py" run "$state" "$@"; }
        run "$here/prefix.sh" create "$prefix" "$arch" "$out/$name.session.log" \
            "$bin/wine_session_keeper.exe" "$(command -v wine)" "$(command -v wineboot)" \
            "$(command -v wineserver)"
        for dpi in 96 192; do
            failures=0
            for i in $(seq "$starts"); do
                log=$out/$name-$dpi-$i.log
                : >"$log"
                if [ "$i" -eq 1 ]; then
                    run wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
                        >>"$log" 2>&1
                elif [ $((i % 3)) -eq 0 ]; then
                    run wine reg add 'HKCU\Control Panel\International' /v sDecimal /d . /f >>"$log" 2>&1
                fi
                if ! run wine "$bin/kanvo_driver.exe" press "$bin/kanvo.exe" "$design" "$press" \
                    >>"$log" 2>&1; then
                    failures=$((failures + 1))
                    echo "--- $name at $dpi dpi, start $i failed:"
                    grep -v '^ok \[' "$log" || true
                fi
            done
            echo "$name at $dpi dpi: $failures of $starts starts failed"
            failed=$((failed + failures))
        done
        if [ "$desktop" = bare ]; then
            failures=0
            for i in $(seq "$sessions"); do
                log=$out/$name-no-display-$i.log
                "$here/prefix.sh" stop "$prefix" "$(command -v wineserver)"
                env -u DISPLAY wine reg add 'HKCU\Control Panel\International' /v sDecimal /d . /f >"$log" 2>&1
                status=0
                (cd "$bin" && run wine ./kanvo.exe) >>"$log" 2>&1 || status=$?
                if [ "$status" -ne 1 ] || [ "$(grep -c '^kanvo: ' "$log")" -ne 1 ]; then
                    failures=$((failures + 1))
                    echo "--- $name in a session without a display, start $i ended with $status:"
                    cat "$log"
                fi
            done
            echo "$name in a session without a display: $failures of $sessions starts did not say why and end with 1"
            failed=$((failed + failures))
        fi
        "$here/prefix.sh" stop "$prefix" "$(command -v wineserver)"
        # A 64-bit prefix takes some 1.5 GB; the logs are what is kept.
        rm -rf "$prefix"
        "$python" "$root/test-tools/xvfb.py" stop "$state"
    done
done
echo "start stress: $failed failed starts in all; the logs are in $out"
[ "$failed" -eq 0 ]
