# Fails unless the ELF program PROGRAM asks the loader for libtrelix.so.1 and
# refers to test_conv at the symbol version VERSION, or without any version
# when VERSION is empty. READELF names the tool.
foreach(var PROGRAM READELF)
    if(NOT ${var})
        message(FATAL_ERROR "check_reference: ${var} is not set")
    endif()
endforeach()

execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}" OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libtrelix\\.so\\.1\\]")
    message(FATAL_ERROR "${PROGRAM} does not ask the loader for libtrelix.so.1")
endif()

# "Num: Value Size Type Bind Vis Ndx Name", the name followed by its version
# and, in GNU readelf, the version's index.
execute_process(COMMAND "${READELF}" --dyn-syms --wide "${PROGRAM}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
    if(line MATCHES " UND test_conv(@([^ ]+))?( .*)?$")
        if(CMAKE_MATCH_1)
            list(APPEND found "test_conv@${CMAKE_MATCH_2}")
        else()
            list(APPEND found "test_conv without a version")
        endif()
    endif()
endforeach()
if(VERSION)
    set(wanted "test_conv@${VERSION}")
else()
    set(wanted "test_conv without a version")
endif()
if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${PROGRAM} refers to [${found}], not just to ${wanted}")
endif()
message(STATUS "${PROGRAM}: needs libtrelix.so.1, refers to ${wanted}")
