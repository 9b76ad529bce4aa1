# Runs PROGRAM (a command) twice, with its output read through a pipe, as
# ctest reads a test's, and with its output in a file, and fails when the
# first run lasts more than a few seconds longer: then a process that outlives
# the program, such as one of the Wine session's that the program started,
# holds its output open, and ctest would count that process's time as the
# test's. Both runs must pass.
set(slack 3)
foreach(run pipe file)
    string(TIMESTAMP started "%s%f" UTC)
    if(run STREQUAL "pipe")
        execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    else()
        execute_process(COMMAND ${PROGRAM} OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/test_time.log
            ERROR_FILE ${CMAKE_CURRENT_BINARY_DIR}/test_time.log RESULT_VARIABLE status)
    endif()
    string(TIMESTAMP ended "%s%f" UTC)
    math(EXPR ${run}_ms "(${ended} - ${started}) / 1000")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "test_time: ${PROGRAM} failed (${status}) with its output in a ${run}")
    endif()
endforeach()
message(STATUS "through a pipe ${pipe_ms} ms, into a file ${file_ms} ms")
if(pipe_ms GREATER file_ms + slack * 1000)
    message(FATAL_ERROR "test_time: through a pipe the program took ${pipe_ms} ms, into a file ${file_ms} ms: "
        "a process it started holds its output open")
endif()
