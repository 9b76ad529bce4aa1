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

# Every unit is one job, queued here and run at the end in one pool of as
# many clang-tidy processes as there are processors, so that no processor
# waits for another build's last unit.
jobs=$(mktemp)
logs=$(mktemp -d)
trap 'rm -rf "$jobs" "$logs"' EXIT

# Queues the given units of a build, with the given options. The static
# analyzer's depth goes where it pays:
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
    local build=$1 options=() depth unit
    shift
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    for unit in "$@"; do
        case $unit in
            */tests/*) depth=(-checks=-clang-analyzer-\*) ;;
            */conversion-library/src/*) depth=() ;;
            *) depth=(-extra-arg=-Xclang -extra-arg=-analyzer-config -extra-arg=-Xclang -extra-arg=mode=shallow) ;;
        esac
        queue "$build" "${depth[@]}" "${options[@]}" "$unit"
    done
}

# One line of the queue: a command that runs clang-tidy on one unit and, when
# it finds anything, prints what it found.
queue() {
    local build=$1 log
    shift
    log=$logs/$(wc -l <"$jobs").log
    printf '%q ' clang-tidy-14 -p "$build" --quiet "$@" >>"$jobs"
    printf '>%q 2>&1 || { cat %q; exit 1; }\n' "$log" "$log" >>"$jobs"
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

xargs -d '\n' -P "$(nproc)" -n 1 bash -c <"$jobs"
