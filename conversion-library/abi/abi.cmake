# Describes the binary interface of LIBRARY with abidw: its exported functions
# and the types they reach, as declared in the headers under HEADERS, without
# paths or source locations, so that the description depends on the interface
# alone. ABIDW and ABIDIFF name the tools.
#
# MODE update writes the description to BASELINE (or to the file that the
# environment variable TRELIX_ABI_UPDATE_TO names). MODE check writes it to
# OUTPUT and fails, with abidiff's report of each change, unless it matches
# BASELINE.
foreach(var MODE ABIDW LIBRARY HEADERS BASELINE)
    if(NOT ${var})
        message(FATAL_ERROR "abi: ${var} is not set")
    endif()
endforeach()

function(describe library output)
    get_filename_component(folder "${output}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${ABIDW}" --no-corpus-path --no-comp-dir-path --no-show-locs --exported-interfaces-only
            --headers-dir "${HEADERS}" --drop-private-types --out-file "${output}" "${library}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(MODE STREQUAL "update")
    # The test of this mode writes elsewhere, leaving the kept description alone.
    if(DEFINED ENV{TRELIX_ABI_UPDATE_TO})
        set(BASELINE "$ENV{TRELIX_ABI_UPDATE_TO}")
    endif()
    describe("${LIBRARY}" "${BASELINE}")
    message(STATUS "Wrote the binary interface of ${LIBRARY} to ${BASELINE}")
    return()
elseif(NOT MODE STREQUAL "check")
    message(FATAL_ERROR "abi: MODE is ${MODE}, not update or check")
endif()

foreach(var ABIDIFF OUTPUT)
    if(NOT ${var})
        message(FATAL_ERROR "abi: ${var} is not set")
    endif()
endforeach()
describe("${LIBRARY}" "${OUTPUT}")
execute_process(COMMAND "${ABIDIFF}" --no-show-locs "${BASELINE}" "${OUTPUT}"
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(status EQUAL 0)
    message(STATUS "${LIBRARY} has the binary interface of ${BASELINE}")
    return()
endif()
# abidiff's status is a set of bits: 1 an error, 2 a usage error, 4 a change,
# 8 a change that certainly breaks existing callers (a symbol gone). Other
# changes, to a type say, may break them too: abidiff's report tells.
math(EXPR failed "${status} & 3")
math(EXPR incompatible "${status} & 8")
if(NOT failed EQUAL 0)
    message(FATAL_ERROR "abidiff could not compare ${BASELINE} with ${OUTPUT} (status ${status}):\n${report}")
elseif(NOT incompatible EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} breaks the binary interface of ${BASELINE}:\n${report}\n"
        "Programs built against it would fail: restore the interface, or give the library a new SONAME.")
else()
    message(FATAL_ERROR "${LIBRARY} changes the binary interface of ${BASELINE}:\n${report}\n"
        "A change that programs built against the old interface survive (an added function) is recorded "
        "with: cmake --build --preset default --target trelix_abi_baseline\n"
        "Any other change needs a new SONAME.")
endif()
