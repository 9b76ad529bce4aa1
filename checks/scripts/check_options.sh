#!/usr/bin/env bash
# Checks every file in a scripts folder (scripts/ by default) as a user first
# meets it: `--help` prints its usage and exits 0, and an unknown option is
# refused with one line on stderr and exit status 2, both before any work.
# Each script runs from a scratch copy of the folder, so that work shows as
# files beside it, with the tools that do work (apt-get, dpkg, sudo, cmake,
# ctest, ninja) replaced by stand-ins that record being called.
#   checks/scripts/check_options.sh [FOLDER]
set -euo pipefail

folder=${1:-"$(dirname "$0")/../../scripts"}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/tools"
for tool in apt-get apt dpkg dpkg-query sudo cmake ctest cpack ninja; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$scratch" >"$scratch/tools/$tool"
    chmod +x "$scratch/tools/$tool"
done

failures=0
fail() {
    echo "check_options: $1" >&2
    failures=$((failures + 1))
}

# Runs scripts/NAME with ARGS in a fresh copy of the folder; leaves its status,
# output and error output in $status, $scratch/out and $scratch/err.
run_copy() {
    local name=$1
    shift
    rm -rf "$scratch/tree" "$scratch/called"
    mkdir "$scratch/tree"
    cp -a "$folder" "$scratch/tree/scripts"
    status=0
    (cd "$scratch/tree" && PATH=$scratch/tools:$PATH timeout 30 "scripts/$name" "$@") \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
}

# Work done shows as a tool called or a file made beside the scripts.
no_work() {
    local what=$1
    if [ -s "$scratch/called" ]; then
        fail "$what did work first: $(paste -sd';' "$scratch/called")"
    fi
    local made
    made=$(cd "$scratch/tree" && find . -mindepth 1 -maxdepth 1 ! -name scripts)
    if [ -n "$made" ]; then
        fail "$what made $(echo "$made" | paste -sd' ')"
    fi
}

checked=0
for path in "$folder"/*; do
    name=${path##*/}
    checked=$((checked + 1))
    if [ ! -f "$path" ] || [ ! -x "$path" ]; then
        fail "scripts/$name is not an executable file"
        continue
    fi

    run_copy "$name" --help
    if [ "$status" -ne 0 ]; then
        fail "scripts/$name --help exited with status $status"
    fi
    if ! head -n1 "$scratch/out" | grep -q "^usage: scripts/$name\b"; then
        fail "scripts/$name --help does not begin with 'usage: scripts/$name': $(head -n1 "$scratch/out")"
    fi
    no_work "scripts/$name --help"

    run_copy "$name" --no-such-option
    if [ "$status" -ne 2 ]; then
        fail "scripts/$name --no-such-option exited with status $status, not 2"
    fi
    if [ "$(wc -l <"$scratch/err")" -ne 1 ] || [ -s "$scratch/out" ]; then
        fail "scripts/$name --no-such-option wrote other than one line on stderr:$(echo; cat "$scratch/out" "$scratch/err")"
    fi
    no_work "scripts/$name --no-such-option"
done

if [ "$checked" -eq 0 ]; then
    fail "no scripts in $folder"
fi
if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "check_options: $checked scripts answer --help and refuse unknown options"
