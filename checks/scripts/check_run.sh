#!/usr/bin/env bash
# Runs the README's `scripts/run` as a user without a display meets it: it
# builds the run preset, presses Button1 on a virtual X server and checks the
# memo itself. On top, the run build holds no program but kanvo, so that no
# test, benchmark or fuzzer is built to show the window, and the README's
# Python block runs against the library where the README says scripts/run
# leaves it.
#   checks/scripts/check_run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

env -u DISPLAY -u WAYLAND_DISPLAY scripts/run

programs=$(find build/run/bin -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | paste -sd' ')
if [ "$programs" != kanvo ]; then
    echo "check_run: build/run/bin holds $programs, not kanvo alone" >&2
    exit 1
fi

library=$(grep -o -m1 'build/run/install/lib/[^`]*libtrelix\.so\.1' README.md || true)
if [ -z "$library" ]; then
    echo "check_run: README does not say where scripts/run leaves libtrelix.so.1" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -DREADME=README.md -DLIBRARY="$library" -DPYTHON=/usr/bin/python3 \
    -DWORK_DIR="$scratch/readme" -P conversion-library/tests/run_readme_example.cmake
echo "check_run: scripts/run built kanvo alone, its memo holds the 502 lines, and Python loads its library"
