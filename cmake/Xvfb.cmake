# Virtual X displays for the tests, through test-tools/xvfb.py.
#
#   add_xvfb_fixture(<fixture> <state file> [WINDOW_MANAGER] [XFT_DPI <dpi>])
#
# adds the tests <fixture>_start and <fixture>_stop, the setup and cleanup of
# the fixture <fixture>: a server on a free display number, recorded in the
# state file; with WINDOW_MANAGER openbox manages its windows, with XFT_DPI its
# X resources give toolkits that density (Xft.dpi). A test that requires the fixture runs on that display through
#
#   ${XVFB_RUN} <state file> <command> [<arg>...]
#
# or reads the display and the file with the server's cookie from the state
# file itself (its "display" and "authority" entries, for DISPLAY and
# XAUTHORITY). When the server has gone before the command, XVFB_RUN says so in
# one line and exits with XVFB_SERVER_GONE (xvfb.py's SERVER_GONE), which such a
# test takes as a skip (SKIP_RETURN_CODE); when it went during the command,
# XVFB_RUN fails with that line, whatever the command's status; and
# <fixture>_stop fails with it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(XVFB_HELPER ${PROJECT_SOURCE_DIR}/test-tools/xvfb.py)
set(XVFB_RUN ${Python3_EXECUTABLE} ${XVFB_HELPER} run)
set(XVFB_SERVER_GONE 77)

function(add_xvfb_fixture fixture state)
    cmake_parse_arguments(PARSE_ARGV 2 xvfb "WINDOW_MANAGER" "XFT_DPI" "")
    set(options)
    if(xvfb_WINDOW_MANAGER)
        list(APPEND options --window-manager)
    endif()
    if(xvfb_XFT_DPI)
        list(APPEND options --xft-dpi ${xvfb_XFT_DPI})
    endif()
    add_test(NAME ${fixture}_start COMMAND ${Python3_EXECUTABLE} ${XVFB_HELPER} start ${state} ${options})
    add_test(NAME ${fixture}_stop COMMAND ${Python3_EXECUTABLE} ${XVFB_HELPER} stop ${state})
    set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 60)
    set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()
