#!/usr/bin/env bash
# Runs clang-tidy, with the project's .clang-tidy, over the units of ours that
# each named preset compiles; configuring a preset writes its compile database.
# The native build comes first and is read whole. Of a cross build, only the
# units the native build has not already read as the same code
# (units.py): doing all of them again for each Windows target would
# triple the stage's time and find nothing new.
#
#   checks/tidy/clang-tidy.sh NATIVE_PRESET [CROSS_PRESET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

ours="$PWD/(conversion-library|widget-layer|test-program|checks)/.*\.(c|cpp)\$"
native=$1
shift

# Runs run-clang-tidy over the units (anchored path patterns) of a build,
# passing it the given options. In test units, GoogleTest's assertion macros
# send the static analyzer down every path of every expectation: about two
# thirds of such a unit's time, for nothing that the sanitizers running these
# very tests would miss. They get every other check.
#   tidy BUILD [OPTION...] -- UNIT...
tidy() {
    local build=$1 options=() code=() tests=()
    shift
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    for unit in "$@"; do
        case $unit in
            */tests/*) tests+=("$unit") ;;
            *) code+=("$unit") ;;
        esac
    done
    run "$build" code "${options[@]}" -- "${code[@]}"
    run "$build" tests -checks=-clang-analyzer-\* "${options[@]}" -- "${tests[@]}"
}

# Without any unit, run-clang-tidy would read every unit of the build.
#   run BUILD LOG_NAME [OPTION...] -- [UNIT...]
run() {
    local build=$1 log=$1/clang-tidy-$2.log options=()
    shift 2
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    [ $# -gt 0 ] || return 0
    run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "${options[@]}" "$@" >"$log" 2>&1 ||
        { sed 's/\x1b\[[0-9;]*m//g' "$log"; exit 1; }
}

cmake --preset "$native" >/dev/null
mapfile -t units < <(checks/tidy/units.py "$ours" "build/$native/compile_commands.json")
tidy "build/$native" -- "${units[@]}"

# clang reads a cross build's units for its target, with the cross compiler's
# own C++ headers, which it does not find by itself. GCC's options that this
# clang has not for the target (stack clash protection on 64-bit ARM) are
# passed on and left unused.
for preset in "$@"; do
    build=build/$preset
    cmake --preset "$preset" >/dev/null
    compiler=$(grep -m1 -o '"command": "[^ ]*g++[^ ]*' "$build/compile_commands.json" | cut -d'"' -f4)
    args=(-extra-arg=--target="$("$compiler" -dumpmachine)" -extra-arg=-nostdinc++
        -extra-arg=-Wno-unused-command-line-argument)
    while read -r folder; do
        args+=(-extra-arg=-isystem"$folder")
    done < <("$compiler" -x c++ -E -v - </dev/null 2>&1 |
        sed -n '/<...> search starts here:/,/End of search list/p' | grep '/c++')
    mapfile -t units < <(checks/tidy/units.py "$ours" "$build/compile_commands.json" \
        "build/$native/compile_commands.json")
    tidy "$build" "${args[@]}" -- "${units[@]}"
done
