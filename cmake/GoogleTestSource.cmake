# GoogleTest for a cross build's target, for which Debian ships no library:
# compiled in the build from Debian's source package; find_package(GTest) is
# sent here.
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is built for the tests only, never installed" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "Only GoogleTest itself is needed" FORCE)
# Its sources keep their own flags: the project's options (kanvo_options) and
# its warnings as errors are for the project's code.
block()
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endblock()
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
    "# GoogleTest is part of this build (cmake/GoogleTestSource.cmake).\n")
