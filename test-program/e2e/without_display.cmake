# Starts kanvo with no display in its environment and checks that it says so
# in one line and ends with exit status 1, without a signal or a core dump.
# With DISPLAY set to a display that does not exist, the last line says the
# same.
#   cmake -DKANVO=<program> -P without_display.cmake
set(expected "kanvo: no display could be opened; set DISPLAY or WAYLAND_DISPLAY")

function(start_kanvo display)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            ${display} ${KANVO}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
    if(NOT status STREQUAL "1")
        message(FATAL_ERROR "kanvo ${display} ended with '${status}' instead of exit status 1; it said:\n${errors}")
    endif()
    if(NOT output STREQUAL "")
        message(FATAL_ERROR "kanvo ${display} wrote to its standard output:\n${output}")
    endif()
    set(errors "${errors}" PARENT_SCOPE)
endfunction()

start_kanvo("")
if(NOT errors STREQUAL "${expected}\n")
    message(FATAL_ERROR "Without a display kanvo said:\n${errors}\ninstead of the one line:\n${expected}")
endif()

# Qt may warn before it gives up; the last line is the program's.
start_kanvo(DISPLAY=:9999)
string(REGEX MATCH "[^\n]*\n$" last "${errors}")
if(NOT last STREQUAL "${expected}\n")
    message(FATAL_ERROR "With a display that cannot be opened kanvo said:\n${errors}\ninstead of ending with:\n${expected}")
endif()
