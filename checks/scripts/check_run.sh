#!/usr/bin/env bash
# Runs the README's `scripts/run` as a user without a display meets it: it
# builds the run preset, presses Button1 on a virtual X server and checks the
# memo itself. Then the documents' blocks of the run build, the examples that
# build against the install it leaves, as a reader runs them after it. On top,
# the run build holds no program but kanvo and trelix-check, which ship, so
# that no test, benchmark or fuzzer is built to show the window.
#   checks/scripts/check_run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

env -u DISPLAY -u WAYLAND_DISPLAY scripts/run
/usr/bin/python3 checks/docs/doc_blocks.py run --build run=build/run --work build/run/doc-blocks

programs=$(find build/run/bin -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | paste -sd' ')
if [ "$programs" != "kanvo trelix-check" ]; then
    echo "check_run: build/run/bin holds $programs, not kanvo and trelix-check alone" >&2
    exit 1
fi

echo "check_run: scripts/run built kanvo and trelix-check alone, and its memo holds the 502 lines"
