# A GoogleTest program passes only a whole run: test-tools/gtest_whole_run.py
# runs it and fails it when its summary does not count every case it was
# given, whatever its exit status.
#
#   kanvo_discover_gtests(<target> [<gtest_discover_tests argument>...])
#
# is gtest_discover_tests with each case run through it, as the target's
# emulator, in front of the toolchain's own (qemu's, say); the discovery's
# listing passes through. Wine's tests, one per program, take it in
# cmake/Wine.cmake; a test that runs such a program through a script or a
# copy of it names the helper itself, as gtest_whole_run_everywhere checks.
include(GoogleTest)
set(KANVO_GTEST_WHOLE_RUN ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run.py)

function(kanvo_discover_gtests target)
    get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
    if(NOT emulator)
        set(emulator)
    endif()
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${KANVO_GTEST_WHOLE_RUN} ${emulator})
    gtest_discover_tests(${target} ${ARGN})
endfunction()

# Every test of the build that runs a GoogleTest program runs it through it.
add_test(NAME gtest_whole_run_everywhere
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run_everywhere.py ${CMAKE_CTEST_COMMAND}
        ${PROJECT_BINARY_DIR})
