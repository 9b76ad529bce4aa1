#!/usr/bin/env bash
# Runs clang-tidy, with the project's .clang-tidy, through Debian's
# run-clang-tidy-14: one run over each build's compile database, which
# configuring its preset writes. The native build's run reads every unit of
# ours; a cross build's, only the code that differs on its target, chosen by
# its path: the library's own sources, which every target compiles with its
# own kernels and rounding guard, and the folders named for a platform or a
# processor. The 32-bit Windows build reads only Trelix's code again (its
# calling conventions and x87 unit); the 64-bit one has read the widget
# layer's with the wider types already. The analyzer's depth is the unit's
# (clang-tidy-depth).
#
#   checks/tidy/clang-tidy.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

# tidy PRESET UNITS: reads the preset's units whose paths match the regular
# expression UNITS, leaving clang-tidy's output in logs/PRESET and its exit
# status in logs/PRESET.status. clang reads a cross build's units for its
# target, with the cross compiler's own C++ headers, which it does not find by
# itself; GCC's options that this clang has not for the target (stack clash
# protection on 64-bit ARM) are passed on and left unused.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
tidy() {
    local build=build/$1 units=$2 args=() compiler folder status=0
    cmake --preset "$1" >/dev/null
    if [ "$1" != default ]; then
        compiler=$(grep -m1 -o '"command": "[^ ]*g++[^ ]*' "$build/compile_commands.json" | cut -d'"' -f4)
        args=(-extra-arg=--target="$("$compiler" -dumpmachine)" -extra-arg=-nostdinc++
            -extra-arg=-Wno-unused-command-line-argument)
        while read -r folder; do
            args+=(-extra-arg=-isystem"$folder")
        done < <("$compiler" -x c++ -E -v - </dev/null 2>&1 |
            sed -n '/<...> search starts here:/,/End of search list/p' | grep '/c++')
    fi
    run-clang-tidy-14 -clang-tidy-binary checks/tidy/clang-tidy-depth -quiet -j "$(nproc)" -p "$build" \
        "${args[@]}" "$units" >"$logs/$1" 2>&1 || status=$?
    echo "$status" >"$logs/$1.status"
}

# The four runs at once, so that no processor waits for the last units of one
# run while the next has not begun.
ours="$PWD/(conversion-library|widget-layer|test-program|test-tools|checks)/"
unit='[^/]*\.(c|cpp)$'
tidy default "$ours.*\.(c|cpp)\$" &
tidy mingw-x64 "$ours(.*/)?(src|win32|windows|wine|x86)/$unit" &
tidy mingw-i686 "$PWD/conversion-library/(src|tests/(windows|x86)|checker/(windows|x86))/$unit" &
tidy linux-aarch64 "$PWD/conversion-library/(src|tests/aarch64|checker/aarch64)/$unit" &
wait

# What clang-tidy found, without the command line that run-clang-tidy-14
# prints for every unit.
failed=()
for preset in default mingw-x64 mingw-i686 linux-aarch64; do
    sed 's/\x1b\[[0-9;]*m//g' "$logs/$preset" |
        grep -v '^checks/tidy/clang-tidy-depth \|^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' || true
    status=$(cat "$logs/$preset.status" 2>/dev/null || echo "none")
    echo "clang-tidy: $preset, $(grep -c '^checks/tidy/clang-tidy-depth ' "$logs/$preset") units, exit status $status"
    [ "$status" = 0 ] || failed+=("$preset")
done
[ ${#failed[@]} -eq 0 ] || { echo "clang-tidy: findings in ${failed[*]}" >&2; exit 1; }
