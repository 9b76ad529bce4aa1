# Test harness of the Windows cross builds: the tests, with GoogleTest compiled
# for the target (cmake/GoogleTestSource.cmake), run under Wine in a prefix of
# the build tree's own, on a virtual X display.
#
#   kanvo_add_wine_test(NAME <name> [WINDOW_MANAGER] COMMAND <target or program> [<arg>...])
#
# adds a test that runs under Wine: a target's executable is started by wine,
# any other program (a driver script, say) runs as it is, with the same
# environment. A target that links GoogleTest passes only when its run went to
# its end (cmake/GoogleTestWholeRun.cmake): one that Wine ends early, as when
# the X display goes, may still exit with 0. Every such test needs the fixtures of its session below: the
# bare one, or with WINDOW_MANAGER the one under openbox.

# Every test program waits at its exit until its threads have started: one
# that Wine ends while it is still starting kills the process (the file says
# more). Each links gtest_main and so compiles the file with the project's
# options, which GoogleTest's own targets do not take.
target_sources(gtest_main INTERFACE ${PROJECT_SOURCE_DIR}/test-tools/wine/started_threads.cpp)

# Missing tools are not an error here but in the fixtures, which then fail every
# Wine test with a message naming what to install.
find_program(KANVO_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KANVO_WINEBOOT NAMES wineboot NO_CMAKE_FIND_ROOT_PATH)
find_program(KANVO_WINESERVER NAMES wineserver NO_CMAKE_FIND_ROOT_PATH)

set(KANVO_WINE_SCRIPTS ${PROJECT_SOURCE_DIR}/test-tools/wine)
# A 32-bit prefix for the 32-bit build, so that its programs run as on a
# 32-bit Windows, with no 64-bit system beside them to hide a fault of the
# 32-bit build; such a prefix is also half the size and made in half the time.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KANVO_WINE_ARCH win32)
else()
    set(KANVO_WINE_ARCH win64)
endif()
# The empty overrides keep wineboot from offering to install Mono and Gecko.
set(KANVO_WINE_ENVIRONMENT
    WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=")

# The first process of a Wine session fixes the desktop's display for all the
# others, and the session starts with the prefix, so every Wine test runs on the
# one display of its session, the console tests as much as the GUI ones. The
# session "wine" runs on a bare display; "wine_openbox", for the scenarios that
# a window manager changes, on one that openbox manages.
#
#   kanvo_add_wine_session(<session> <display fixture> [WINDOW_MANAGER])
#
# adds the fixture <session>_prefix, a fresh prefix in build/<session>/ whose
# session runs on the display of the fixture <display fixture>, and its
# cleanup <session>_stop.
add_executable(wine_session_keeper ${KANVO_WINE_SCRIPTS}/session_keeper.c)
target_link_libraries(wine_session_keeper PRIVATE user32 kanvo_options)
function(kanvo_add_wine_session session display)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOW_MANAGER" "" "")
    set(folder ${CMAKE_BINARY_DIR}/${session})
    set(manager)
    if(arg_WINDOW_MANAGER)
        set(manager WINDOW_MANAGER)
    endif()
    add_xvfb_fixture(${display} ${folder}/xvfb.json ${manager})
    add_test(NAME ${session}_prefix
        COMMAND ${XVFB_RUN} ${folder}/xvfb.json ${KANVO_WINE_SCRIPTS}/prefix.sh create ${folder}/prefix
            ${KANVO_WINE_ARCH} ${folder}/session.log $<TARGET_FILE:wine_session_keeper>
            ${KANVO_WINE} ${KANVO_WINEBOOT} ${KANVO_WINESERVER})
    add_test(NAME ${session}_stop COMMAND ${KANVO_WINE_SCRIPTS}/prefix.sh stop ${folder}/prefix ${KANVO_WINESERVER})
    set_tests_properties(${session}_prefix ${session}_stop ${display}_start ${display}_stop PROPERTIES LABELS wine)
    set_tests_properties(${session}_prefix ${session}_stop PROPERTIES
        ENVIRONMENT "WINEPREFIX=${folder}/prefix;${KANVO_WINE_ENVIRONMENT}" TIMEOUT 300)
    set_tests_properties(${session}_prefix PROPERTIES FIXTURES_SETUP ${session}_prefix FIXTURES_REQUIRED ${display}
        SKIP_RETURN_CODE ${XVFB_SERVER_GONE})
    set_tests_properties(${session}_stop PROPERTIES FIXTURES_CLEANUP ${session}_prefix)
    # The display goes only once Wine has let go of it.
    set_tests_properties(${display}_stop PROPERTIES DEPENDS ${session}_stop)
endfunction()
kanvo_add_wine_session(wine xvfb)
kanvo_add_wine_session(wine_openbox xvfb_openbox WINDOW_MANAGER)

function(kanvo_add_wine_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "WINDOW_MANAGER" "NAME" "COMMAND")
    if(NOT arg_NAME OR NOT arg_COMMAND)
        message(FATAL_ERROR "kanvo_add_wine_test needs NAME and COMMAND")
    endif()
    set(session wine)
    set(display xvfb)
    if(arg_WINDOW_MANAGER)
        set(session wine_openbox)
        set(display xvfb_openbox)
    endif()
    set(folder ${CMAKE_BINARY_DIR}/${session})
    list(POP_FRONT arg_COMMAND program)
    if(TARGET ${program})
        get_target_property(libraries ${program} LINK_LIBRARIES)
        set(whole_run)
        if("GTest::gtest_main" IN_LIST libraries)
            set(whole_run ${KANVO_GTEST_WHOLE_RUN})
        endif()
        set(program ${whole_run} ${KANVO_WINE} $<TARGET_FILE:${program}>)
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${XVFB_RUN} ${folder}/xvfb.json ${program} ${arg_COMMAND})
    set_tests_properties(${arg_NAME} PROPERTIES
        FIXTURES_REQUIRED "${session}_prefix;${display}"
        ENVIRONMENT "WINEPREFIX=${folder}/prefix;${KANVO_WINE_ENVIRONMENT}"
        LABELS wine
        SKIP_RETURN_CODE ${XVFB_SERVER_GONE}
        TIMEOUT 120)
endfunction()

# kanvo_add_wine_pair(NAME <fixture> FOLDER <folder> FILES <file>...)
#
# adds the setup of fixture <fixture>: a fresh <folder> holding copies of the
# files, which may come from other build trees, so that a program there finds
# beside it a DLL of another build. A missing file fails the setup, and with it
# every test that requires the fixture.
function(kanvo_add_wine_pair)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;FOLDER" "FILES")
    if(NOT arg_NAME OR NOT arg_FOLDER OR NOT arg_FILES)
        message(FATAL_ERROR "kanvo_add_wine_pair needs NAME, FOLDER and FILES")
    endif()
    add_test(NAME ${arg_NAME}
        COMMAND ${CMAKE_COMMAND} "-DFOLDER=${arg_FOLDER}" "-DFILES=${arg_FILES}"
            -P ${KANVO_WINE_SCRIPTS}/pair.cmake)
    set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_SETUP ${arg_NAME} LABELS "wine;matrix")
endfunction()

# A server that goes away is told in one line (cmake/Xvfb.cmake).
add_test(NAME xvfb_server_gone
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/xvfb_server_gone.py ${XVFB_HELPER}
        ${CMAKE_BINARY_DIR}/wine/xvfb_server_gone ${XVFB_SERVER_GONE})
# Its server is its own beside another's, with a /tmp of its own.
add_test(NAME xvfb_own_server
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/xvfb_own_server.py ${XVFB_HELPER}
        ${CMAKE_BINARY_DIR}/wine/xvfb_own_server)
# A GoogleTest program that stops early fails, whatever its status.
add_test(NAME gtest_whole_run
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run_test.py
        ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run.py)
set_tests_properties(xvfb_server_gone xvfb_own_server gtest_whole_run PROPERTIES LABELS wine)

add_executable(wine_harness_test ${KANVO_WINE_SCRIPTS}/harness_test.cpp)
target_link_libraries(wine_harness_test PRIVATE GTest::gtest_main kanvo_options)
target_include_directories(wine_harness_test PRIVATE ${KANVO_WINE_SCRIPTS})
kanvo_add_wine_test(NAME wine_harness COMMAND wine_harness_test)
# A test's time is its program's (the script says how it tells).
kanvo_add_wine_test(NAME wine_test_time
    COMMAND ${KANVO_WINE_SCRIPTS}/test_time.sh ${KANVO_GTEST_WHOLE_RUN} ${KANVO_WINE} $<TARGET_FILE:wine_harness_test>)
set_tests_properties(wine_test_time PROPERTIES RUN_SERIAL ON)
