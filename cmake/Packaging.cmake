# Packages: a ZIP archive for each Windows architecture, a Debian package for
# Linux. `cpack --config <build>/CPackConfig.cmake` builds the one that fits
# the build tree.
set(CPACK_PACKAGE_NAME kanvo)
set(CPACK_PACKAGE_VENDOR "Kanvo project")
set(CPACK_PACKAGE_CONTACT "Kanvo maintainers <maintainers@kanvo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Kanvo is a window with a button and a text box that hands arrays of numbers \
to the routine test_conv of the shared library Trelix and lists what comes back.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(CPACK_SYSTEM_NAME win32)
    else()
        set(CPACK_SYSTEM_NAME win64)
    endif()
    set(CPACK_GENERATOR ZIP)
    install(FILES packaging/readme-windows.txt DESTINATION . RENAME readme.txt)
    set(package_holds bin/trelix.dll include/trelix.h lib/libtrelix.dll.a readme.txt)
    if(TARGET kanvo)
        list(APPEND package_holds bin/kanvo.exe)
    endif()
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    # Dependencies come from the libraries that the binaries link.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(package_holds usr/${CMAKE_INSTALL_INCLUDEDIR}/trelix.h usr/${CMAKE_INSTALL_LIBDIR}/libtrelix.so.1)
    if(TARGET kanvo)
        list(APPEND package_holds usr/${CMAKE_INSTALL_BINDIR}/kanvo)
    endif()
endif()

include(CPack)

# A sanitized build makes no package worth checking.
if(BUILD_TESTING AND NOT KANVO_SANITIZE)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME package_contents
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/check_package.py
            --cpack ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
            --output ${PROJECT_BINARY_DIR}/packaging-test ${package_holds})
    set_tests_properties(package_contents PROPERTIES LABELS packaging TIMEOUT 300)
endif()
