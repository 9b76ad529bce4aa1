# Fails unless the shared library LIBRARY defines exactly one dynamic symbol,
# test_conv with the symbol version TRELIX_1.0, and carries the SONAME SONAME;
# when NEEDED (a list) is given, the libraries that it asks the loader for
# must be exactly those. NM and READELF name the tools.
foreach(var LIBRARY SONAME NM READELF)
    if(NOT ${var})
        message(FATAL_ERROR "check_exports: ${var} is not set")
    endif()
endforeach()

# The interface is test_conv as the default version TRELIX_1.0, and nothing else:
# the only other dynamic symbol is the one that defines that version itself.
set(required_exports "test_conv@@TRELIX_1.0")
set(required_versions "TRELIX_1.0")

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(versions "")
foreach(line IN LISTS lines)
    # "name type value size"; a version's own symbol is absolute, at 0, and
    # LLVM's nm gives it its own version and a size.
    if(line MATCHES "^([^ @]+)(@@[^ ]+)? A 0+( 0+)? *$")
        list(APPEND versions "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+) ")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT exported STREQUAL required_exports)
    message(FATAL_ERROR "${LIBRARY} exports [${exported}], not just ${required_exports}")
endif()
if(NOT versions STREQUAL required_versions)
    message(FATAL_ERROR "${LIBRARY} defines the symbol versions [${versions}], not just ${required_versions}")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}" OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\\(SONAME\\)[^[]*\\[([^]]*)\\]" match "${dynamic}")
if(NOT CMAKE_MATCH_1 STREQUAL SONAME)
    message(FATAL_ERROR "${LIBRARY} has SONAME '${CMAKE_MATCH_1}', not ${SONAME}")
endif()
if(DEFINED NEEDED)
    string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed_entries "${dynamic}")
    list(TRANSFORM needed_entries REPLACE "^.*\\[([^]]*)\\]$" "\\1")
    list(SORT needed_entries)
    list(SORT NEEDED)
    if(NOT needed_entries STREQUAL NEEDED)
        message(FATAL_ERROR "${LIBRARY} needs [${needed_entries}], not just [${NEEDED}]")
    endif()
endif()
message(STATUS "${LIBRARY}: exports only test_conv@@TRELIX_1.0, SONAME ${SONAME}")
