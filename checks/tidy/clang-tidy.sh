#!/usr/bin/env bash
# Runs clang-tidy, with the project's .clang-tidy, over the units of ours that
# each named preset compiles; configuring a preset writes its compile database.
# The native build comes first and is read whole. Of a cross build, only the
# units the native build has not already read as the same code
# (cross_units.py): doing all of them again for each Windows target would
# triple the stage's time and find nothing new.
#
#   checks/tidy/clang-tidy.sh NATIVE_PRESET [CROSS_PRESET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

ours="$PWD/(conversion-library|widget-layer|test-program|checks)/.*\.(c|cpp)\$"
native=$1
shift

tidy() {
    local build=$1 log=$1/clang-tidy.log
    shift
    run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "$@" >"$log" 2>&1 ||
        { sed 's/\x1b\[[0-9;]*m//g' "$log"; exit 1; }
}

cmake --preset "$native" >/dev/null
tidy "build/$native" "$ours"

# clang reads a cross build's units for its target, with the cross compiler's
# own C++ headers, which it does not find by itself.
for preset in "$@"; do
    build=build/$preset
    cmake --preset "$preset" >/dev/null
    compiler=$(grep -m1 -o '"command": "[^ ]*g++[^ ]*' "$build/compile_commands.json" | cut -d'"' -f4)
    args=(-extra-arg=--target="$("$compiler" -dumpmachine)" -extra-arg=-nostdinc++)
    while read -r folder; do
        args+=(-extra-arg=-isystem"$folder")
    done < <("$compiler" -x c++ -E -v - </dev/null 2>&1 |
        sed -n '/<...> search starts here:/,/End of search list/p' | grep '/c++')
    mapfile -t units < <(checks/tidy/cross_units.py "build/$native/compile_commands.json" \
        "$build/compile_commands.json" "$ours")
    tidy "$build" "${args[@]}" "${units[@]}"
done
