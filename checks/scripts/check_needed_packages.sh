#!/usr/bin/env bash
# Configures presets with Debian packages hidden, through a copy of dpkg's
# database that lacks them, and checks what a user then sees: one CMake error
# naming the bootstrap profile that installs them and exactly the packages
# hidden, or, where the preset does not need them, a configure that goes
# through.
#   checks/scripts/check_needed_packages.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Only what the test profile adds to run's: what a user who ran scripts/bootstrap run lacks.
test_only=$(scripts/bootstrap --list test | grep -vxF -f <(scripts/bootstrap --list run) | paste -sd' ')

failures=0
# One case a line: preset, packages hidden, the error expected (- for none).
while IFS='|' read -r preset hidden expected; do
    admindir=$scratch/dpkg
    rm -rf "$admindir" "$scratch/build"
    mkdir -p "$admindir/updates"
    cp /var/lib/dpkg/arch "$admindir/arch"
    # A name's architecture (wine32:i386) is dropped: the stanza is hidden in every one.
    pattern=$(echo "$hidden" | sed 's/:[^ ]*//g; s/ /|/g; s/+/\\+/g')
    awk -v hidden="^Package: ($pattern)\$" 'BEGIN { RS = ""; ORS = "\n\n" }
        { split($0, line, "\n"); for (i in line) if (line[i] ~ hidden) next; print }' \
        /var/lib/dpkg/status >"$admindir/status"
    status=0
    DPKG_ADMINDIR=$admindir cmake --preset "$preset" -B "$scratch/build" >"$scratch/out" 2>"$scratch/err" || status=$?
    # CMake wraps the message and indents it by two spaces; unwrapped, it is one line.
    said=$(awk '/^CMake Error/ { inside = 1; next } /^Call Stack/ { inside = 0 } inside && NF { sub(/^  /, ""); print }' \
        "$scratch/err" | paste -sd' ')
    errors=$(grep -c '^CMake Error' "$scratch/err" || true)
    problem=
    if [ "$expected" = - ]; then
        [ "$status" -eq 0 ] || problem="failed:"$'\n'"$(cat "$scratch/err")"
    elif [ "$status" -eq 0 ]; then
        problem="went through"
    elif [ "$errors" -ne 1 ]; then
        problem="gave $errors errors:"$'\n'"$(cat "$scratch/err")"
    elif [ "$said" != "$expected" ]; then
        problem="said:"$'\n'"$said"$'\n'"instead of:"$'\n'"$expected"
    fi
    if [ -n "$problem" ]; then
        echo "check_needed_packages: cmake --preset $preset without $hidden $problem" >&2
        failures=$((failures + 1))
    fi
done <<EOF
default|$test_only|Run scripts/bootstrap test: this build needs Debian packages that are not installed: $test_only
default|libgtest-dev|Run scripts/bootstrap test: this build needs Debian packages that are not installed: libgtest-dev
run|qt6-base-dev xvfb|Run scripts/bootstrap run: this build needs Debian packages that are not installed: qt6-base-dev xvfb
mingw-x64|g++-mingw-w64-x86-64-posix|Run scripts/bootstrap test: this build needs Debian packages that are not installed: g++-mingw-w64-x86-64-posix
run|$test_only|-
EOF

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "check_needed_packages: each preset without its packages names them and the profile that installs them"
