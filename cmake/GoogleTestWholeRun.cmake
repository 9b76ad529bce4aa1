# A GoogleTest program passes only a whole run: test-tools/gtest_whole_run.py
# runs it and fails it when its summary does not count every case it was
# given, whatever its exit status.
#
#   kanvo_discover_gtests(<target> [ENVIRONMENT <name=value>...]
#                         [<gtest_discover_tests argument>...])
#
# is gtest_discover_tests with each case run through it, as the target's
# emulator, in front of the toolchain's own (qemu's, say); the discovery's
# listing passes through. ENVIRONMENT's settings are made by `cmake -E env`
# in that emulator: gtest_discover_tests hands each element of a property's
# list to set_tests_properties as an argument of its own, so an ENVIRONMENT
# property of more than one setting would keep only the first. Wine's tests, one per program, take it in
# cmake/Wine.cmake; a test that runs such a program through a script or a
# copy of it names the helper itself, as gtest_whole_run_everywhere checks.
include(GoogleTest)
set(KANVO_GTEST_WHOLE_RUN ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run.py)

function(kanvo_discover_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
    get_target_property(emulator ${target} CROSSCOMPILING_EMULATOR)
    if(NOT emulator)
        set(emulator)
    endif()
    set(environment)
    if(arg_ENVIRONMENT)
        set(environment ${CMAKE_COMMAND} -E env ${arg_ENVIRONMENT})
    endif()
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${environment} ${KANVO_GTEST_WHOLE_RUN} ${emulator})
    gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS})
endfunction()

# Every test of the build that runs a GoogleTest program runs it through it.
add_test(NAME gtest_whole_run_everywhere
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test-tools/gtest_whole_run_everywhere.py ${CMAKE_CTEST_COMMAND}
        ${PROJECT_BINARY_DIR})
