# Fails unless the shared library LIBRARY defines exactly one dynamic symbol,
# test_conv, and carries the SONAME SONAME. NM and READELF name the tools.
foreach(var LIBRARY SONAME NM READELF)
    if(NOT ${var})
        message(FATAL_ERROR "check_exports: ${var} is not set")
    endif()
endforeach()

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    # "name type value size"; a versioned name carries @VERSION, which does not make it another symbol.
    string(REGEX MATCH "^[^ @]+" name "${line}")
    list(APPEND exported "${name}")
endforeach()
if(NOT exported STREQUAL "test_conv")
    message(FATAL_ERROR "${LIBRARY} exports [${exported}], not just test_conv")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}" OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\\(SONAME\\)[^[]*\\[([^]]*)\\]" match "${dynamic}")
if(NOT CMAKE_MATCH_1 STREQUAL SONAME)
    message(FATAL_ERROR "${LIBRARY} has SONAME '${CMAKE_MATCH_1}', not ${SONAME}")
endif()
message(STATUS "${LIBRARY}: exports only test_conv, SONAME ${SONAME}")
