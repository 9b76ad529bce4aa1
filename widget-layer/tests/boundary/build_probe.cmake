# Builds one boundary probe and checks the compiler's answer: with
# OUTCOME=pass the unit compiles; with OUTCOME=fail it stops because HEADER
# is not found, and for no other reason.
#   cmake -DBUILD_DIR=<dir> -DTARGET=<probe> -DHEADER=<header> -DOUTCOME=pass|fail -P build_probe.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(OUTCOME STREQUAL "pass")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "A unit of the program's kind cannot include ${HEADER}:\n${output}")
    endif()
    return()
endif()
if(status EQUAL 0)
    message(FATAL_ERROR "A unit of the program's kind can include ${HEADER}, which is the layer's own")
endif()
string(REGEX MATCH "${HEADER}[:' ]*(No such file or directory|file not found)" missing "${output}")
if(NOT missing)
    message(FATAL_ERROR "The probe for ${HEADER} failed for another reason than a missing header:\n${output}")
endif()
message(STATUS "${HEADER} is out of the program's reach, as it should be")
