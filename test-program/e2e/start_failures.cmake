# Starts kanvo where no window can be opened and checks that it ends with exit
# status 1, without a signal or a core dump, after the one line that says why,
# with nothing of Qt's before it. CASE picks the environment from the table
# below; a case that needs a working display reads it from DISPLAY_FILE, the
# state file of a virtual X server (test-tools/xvfb.py). The Windows build's
# kanvo.exe runs under WINE, in the Wine session of the tests.
#   cmake -DKANVO=<program> -DCASE=<case> [-DDISPLAY_FILE=<state file>] [-DWINE=<wine>] -P start_failures.cmake
set(prefix "kanvo: cannot open a window: ")
if(CASE STREQUAL "wine_display_not_opened")
    # The session's desktop stays on its display, but the program's own
    # connection to the X server fails, as when the server has gone: Wine has
    # no display driver for it, and no window can be made, nor an error box.
    set(environment DISPLAY=:9999)
    set(prefix "kanvo: ")
    set(expected "CreateWindowExW for a form failed and gave no reason")
elseif(CASE STREQUAL "no_display_variable")
    set(environment)
    set(expected "neither DISPLAY nor WAYLAND_DISPLAY is set")
elseif(CASE STREQUAL "display_not_opened")
    set(environment DISPLAY=:9999)
    set(expected "the X display \":9999\" could not be opened")
elseif(CASE STREQUAL "wayland_display_not_opened")
    # Qt tries Wayland first when WAYLAND_DISPLAY is set, then X. The socket's
    # path, runtime folder and display name, must fit the 108 bytes of a
    # socket's address, which a folder in a deep checkout's build tree passes:
    # the folder is a short one of its own under /tmp.
    execute_process(COMMAND mktemp -d /tmp/kanvo-runtime.XXXXXX
        OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(environment WAYLAND_DISPLAY=kanvo-no-such-compositor "XDG_RUNTIME_DIR=${runtime}")
    set(expected "the Wayland display \"kanvo-no-such-compositor\" could not be opened, and DISPLAY is not set")
elseif(CASE STREQUAL "unknown_platform_plugin")
    # On a display that works, so that the display cannot be what is blamed.
    file(READ "${DISPLAY_FILE}" state)
    string(JSON display GET "${state}" display)
    string(JSON authority GET "${state}" authority)
    set(environment "DISPLAY=${display}" "XAUTHORITY=${authority}" QT_QPA_PLATFORM=kanvo-no-such-plugin)
    set(expected "the Qt platform plugin \"kanvo-no-such-plugin\" could not be loaded")
else()
    message(FATAL_ERROR "start_failures: unknown CASE '${CASE}'")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
        ${environment} ${WINE} ${KANVO}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(runtime)
    file(REMOVE_RECURSE "${runtime}")
endif()
if(NOT status STREQUAL "1")
    message(FATAL_ERROR "kanvo (${environment}) ended with '${status}' instead of exit status 1; it said:\n${errors}")
endif()
if(NOT output STREQUAL "")
    message(FATAL_ERROR "kanvo (${environment}) wrote to its standard output:\n${output}")
endif()
if(NOT errors STREQUAL "${prefix}${expected}\n")
    message(FATAL_ERROR "kanvo (${environment}) said:\n${errors}\ninstead of the one line:\n${prefix}${expected}")
endif()
