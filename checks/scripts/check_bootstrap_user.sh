#!/usr/bin/env bash
# Runs scripts/bootstrap, and scripts/run and scripts/test, which call it, as a
# user who is not root, in a throwaway account with no sudo on its PATH. With
# every package installed bootstrap has nothing to do and succeeds; with one
# missing, shown through a copy of dpkg's database that lacks it, each script
# says in one line what to do and exits with status 3 before any work. Without
# a profile bootstrap prints its usage and exits with status 2. The tools that
# do work (apt-get, cmake, ctest, cpack, ninja) are stand-ins that record being
# called. Making the account needs root.
#   checks/scripts/check_bootstrap_user.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ]; then
    echo "check_bootstrap_user: must run as root, to make the throwaway account" >&2
    exit 1
fi

scratch=$(mktemp -d)
user=kanvo-check-$$
cleanup() {
    userdel "$user" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

mkdir "$scratch/tree" "$scratch/tools"
cp -a scripts "$scratch/tree/scripts"
touch "$scratch/called"
chmod 666 "$scratch/called"
for tool in apt-get apt cmake ctest cpack ninja; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$scratch" >"$scratch/tools/$tool"
    chmod 755 "$scratch/tools/$tool"
done
# Everything else on PATH, sudo left out.
IFS=: read -ra path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
    for program in "$dir"/*; do
        name=${program##*/}
        if [ "$name" != sudo ] && [ -x "$program" ] && [ ! -e "$scratch/tools/$name" ]; then
            ln -s "$program" "$scratch/tools/$name"
        fi
    done
done

# dpkg's database without pkg-config, which every profile holds; "arch" is the
# one that records the foreign architectures.
mkdir -p "$scratch/dpkg-missing/updates" "$scratch/dpkg-no-i386/updates"
awk 'BEGIN { RS = ""; ORS = "\n\n" } !/(^|\n)Package: pkg-config\n/' /var/lib/dpkg/status >"$scratch/dpkg-missing/status"
cp /var/lib/dpkg/arch "$scratch/dpkg-missing/arch"
cp "$scratch/dpkg-missing/status" "$scratch/dpkg-no-i386/status"
grep -vx i386 /var/lib/dpkg/arch >"$scratch/dpkg-no-i386/arch" || true
chmod -R a+rX "$scratch"

failures=0
# One case a line: dpkg database (- for the machine's own), expected exit
# status, expected standard error (- for none, usage for bootstrap's usage),
# command.
while IFS='|' read -r admindir expected_status expected_err command; do
    : >"$scratch/called"
    environment=(PATH="$scratch/tools")
    [ "$admindir" = - ] || environment+=(DPKG_ADMINDIR="$scratch/$admindir")
    read -ra argv <<<"$command"
    status=0
    (cd "$scratch/tree" && runuser -u "$user" -- env "${environment[@]}" timeout 60 "${argv[@]}") \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    problem=
    if [ "$status" -ne "$expected_status" ]; then
        problem="exited with status $status, not $expected_status"
    elif [ -s "$scratch/called" ]; then
        problem="did work: $(paste -sd';' "$scratch/called")"
    elif [ "$expected_err" = usage ]; then
        head -n1 "$scratch/err" | grep -q '^usage: scripts/bootstrap ' || problem="did not print its usage on stderr"
    elif [ "$expected_err" = - ]; then
        [ ! -s "$scratch/err" ] || problem="wrote to stderr"
    elif [ "$(cat "$scratch/err")" != "$expected_err" ]; then
        problem="did not say, as the one line on stderr: $expected_err"
    fi
    # scripts/test announces its stages on stdout; the others say nothing there.
    if [ -z "$problem" ] && [ "$command" != scripts/test ] && [ -s "$scratch/out" ]; then
        problem="wrote to stdout"
    fi
    if [ -n "$problem" ]; then
        echo "check_bootstrap_user: $command ($admindir) $problem:" >&2
        cat "$scratch/out" "$scratch/err" >&2
        failures=$((failures + 1))
    fi
done <<'EOF'
-|2|usage|scripts/bootstrap
-|0|-|scripts/bootstrap run
-|0|-|scripts/bootstrap library
-|0|-|scripts/bootstrap test
dpkg-missing|3|bootstrap: installing pkg-config needs root, and sudo is not installed: run scripts/bootstrap run as root, or install sudo|scripts/bootstrap run
dpkg-no-i386|3|bootstrap: installing pkg-config needs root, and sudo is not installed: run scripts/bootstrap library as root, or install sudo|scripts/bootstrap library
dpkg-no-i386|3|bootstrap: installing the i386 architecture and pkg-config needs root, and sudo is not installed: run scripts/bootstrap test as root, or install sudo|scripts/bootstrap test
dpkg-missing|3|bootstrap: installing pkg-config needs root, and sudo is not installed: run scripts/bootstrap run as root, or install sudo|scripts/run
dpkg-missing|3|bootstrap: installing pkg-config needs root, and sudo is not installed: run scripts/bootstrap test as root, or install sudo|scripts/test
EOF

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "check_bootstrap_user: without root or sudo, bootstrap, scripts/run and scripts/test say what to do and exit with status 3"
