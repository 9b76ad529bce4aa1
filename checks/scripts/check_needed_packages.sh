#!/usr/bin/env bash
# Configures presets with Debian packages hidden, through a copy of dpkg's
# database that lacks them, and checks what a user then sees: one CMake error
# naming the smallest bootstrap profile that holds what the build needs and
# exactly those of the hidden packages that it needs, or, where the preset
# needs none of them, a configure that goes through.
#   checks/scripts/check_needed_packages.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What a user who ran only scripts/bootstrap PROFILE lacks: the rest of the test profile.
beyond() {
    scripts/bootstrap --list test | grep -vxF -f <(scripts/bootstrap --list "$1") | paste -sd' '
}
beyond_run=$(beyond run)
beyond_library=$(beyond library)

failures=0
# One case a line: preset, packages hidden, and the profile and packages that
# the error names (- for no error).
while IFS='|' read -r preset hidden profile needed; do
    expected="Run scripts/bootstrap $profile: this build needs Debian packages that are not installed: $needed"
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
    if [ "$profile" = - ]; then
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
run|$beyond_run|-|
library|$beyond_library|-|
run|qt6-base-dev xvfb|run|qt6-base-dev
library|googletest|library|googletest
tsan|libgtest-dev abigail-tools|library|libgtest-dev abigail-tools
default|libgtest-dev|test|libgtest-dev
default|wine g++-aarch64-linux-gnu libclang-rt-14-dev clang-format openbox|test|openbox
asan|libclang-rt-14-dev|test|libclang-rt-14-dev
linux-aarch64|g++-aarch64-linux-gnu qemu-user wine|test|qemu-user g++-aarch64-linux-gnu
mingw-x64|wine g++-mingw-w64-x86-64-posix|test|g++-mingw-w64-x86-64-posix wine
mingw-i686|wine32:i386|test|wine32:i386
clang-mingw-i686|lld|test|lld
EOF

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "check_needed_packages: each preset without its packages names them and the smallest profile that installs them"
