#!/usr/bin/env bash
# Plants a C file that clang-format rejects in a copy of the tree's tracked
# files and runs `scripts/test format` there: the stage must be named in the
# line '=== format failed after Ns (exit 123)', with the status xargs gives
# when a clang-format it ran failed, and scripts/test must exit with 1.
#   checks/scripts/check_failed_stage.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tree"
git ls-files -z | tar --null --files-from=- -cf - | tar -xf - -C "$scratch/tree"
printf 'int  planted( void ){return 0;}\n' >"$scratch/tree/planted.c"
git -C "$scratch/tree" init --quiet
git -C "$scratch/tree" add --all

status=0
"$scratch/tree/scripts/test" format >"$scratch/out" 2>&1 || status=$?
line=$(grep '^=== format failed' "$scratch/out" || true)
problem=
if [ "$status" -ne 1 ]; then
    problem="exited with status $status, not 1"
elif ! [[ $line =~ ^===\ format\ failed\ after\ [0-9]+s\ \(exit\ 123\)$ ]]; then
    problem="did not end the stage with '=== format failed after Ns (exit 123)'"
elif ! grep -q '^planted\.c:' "$scratch/out"; then
    problem="did not show what clang-format rejects in planted.c"
fi
if [ -n "$problem" ]; then
    echo "check_failed_stage: scripts/test format with a badly formatted planted.c $problem:" >&2
    cat "$scratch/out" >&2
    exit 1
fi
echo "check_failed_stage: a stage that fails is named, with its time and its tool's status, and scripts/test exits with 1"
