#!/usr/bin/env bash
# Runs clang-tidy, with the project's .clang-tidy, over the units of ours that
# each named preset compiles; configuring a preset writes its compile database.
# The native build comes first and is read whole; of each cross build after it,
# only the units that the builds before it have not already read as the same
# code (units.py): reading them all again for each target would multiply the
# stage's time and find nothing new. Name the 64-bit Windows build before the
# 32-bit one, so that the Windows code is read with its wider types.
#
#   checks/tidy/clang-tidy.sh NATIVE_PRESET [CROSS_PRESET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

ours="$PWD/(conversion-library|widget-layer|test-program|checks)/.*\.(c|cpp)\$"
native=$1
shift

# Runs run-clang-tidy over the given units of a build,
# passing it the given options. The static analyzer's depth goes where it pays:
# - Trelix's own code, where a fault corrupts a caller's memory, gets the
#   analyzer's full path search;
# - the rest of the code, the widget layer and the program, its shallow mode
#   (little inlining, a smaller path budget): at full depth it spends about 7 s
#   a unit following paths into the standard library's and Qt's inline code,
#   two thirds of such a unit's time, and found nothing there;
# - test units none: GoogleTest's assertion macros send it down every path of
#   every expectation, for nothing that the sanitizers running these very
#   tests would miss.
# Every other check reads every unit.
#   tidy BUILD [OPTION...] -- UNIT...
tidy() {
    local build=$1 options=() library=() code=() tests=()
    shift
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    for unit in "$@"; do
        case $unit in
            */tests/*) tests+=("$unit") ;;
            */conversion-library/src/*) library+=("$unit") ;;
            *) code+=("$unit") ;;
        esac
    done
    run "$build" library "${options[@]}" -- "${library[@]}"
    run "$build" code -extra-arg=-Xclang -extra-arg=-analyzer-config \
        -extra-arg=-Xclang -extra-arg=mode=shallow "${options[@]}" -- "${code[@]}"
    run "$build" tests -checks=-clang-analyzer-\* "${options[@]}" -- "${tests[@]}"
}

# run-clang-tidy takes its units as regular expressions, and without any it
# would read every unit of the build.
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
    local patterns
    mapfile -t patterns < <(printf '%s\n' "$@" | sed 's/[][\\.*^$+?(){}|]/\\&/g; s/$/$/')
    run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" "${options[@]}" "${patterns[@]}" >"$log" 2>&1 ||
        { sed 's/\x1b\[[0-9;]*m//g' "$log"; exit 1; }
}

cmake --preset "$native" >/dev/null
earlier=("build/$native/compile_commands.json")
mapfile -t units < <(checks/tidy/units.py "$ours" "${earlier[0]}")
tidy "build/$native" -- "${units[@]}"

# clang reads a cross build's units for its target, with the cross compiler's
# own C++ headers, which it does not find by itself. GCC's options that this
# clang has not for the target (stack clash protection on 64-bit ARM) are
# passed on and left unused. Each cross build reads only what the builds before
# it have not (units.py).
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
    mapfile -t units < <(checks/tidy/units.py "$ours" "$build/compile_commands.json" "${earlier[@]}")
    tidy "$build" "${args[@]}" -- "${units[@]}"
    earlier+=("$build/compile_commands.json")
done
