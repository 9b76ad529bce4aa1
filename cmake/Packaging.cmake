# Packages: a ZIP archive for each Windows architecture, and for Linux four
# Debian packages, one for each install component (libtrelix1, libtrelix-dev,
# kanvo, trelix-check). `cpack --config <build>/CPackConfig.cmake` builds what fits the build
# tree. Every package carries the license.
set(CPACK_PACKAGE_NAME kanvo)
set(CPACK_PACKAGE_VENDOR "Kanvo project")
set(CPACK_PACKAGE_CONTACT "Kanvo maintainers <maintainers@kanvo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Kanvo is a window with a button and a text box that hands arrays of numbers \
to the routine test_conv of the shared library Trelix and lists what comes back.")
set(CPACK_STRIP_FILES ON)

# The release's date is that of the Debian changelog's latest entry, as
# dpkg-parsechangelog reads it.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} release_trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" release_date "${release_trailer}")
execute_process(COMMAND date --utc --date "${release_date}" +%s
    OUTPUT_VARIABLE CPACK_KANVO_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageDate.cmake)

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(CPACK_SYSTEM_NAME win32)
    else()
        set(CPACK_SYSTEM_NAME win64)
    endif()
    set(CPACK_GENERATOR ZIP)
    # The archive's member times, permissions and order made independent of the
    # build's clock, time zone, umask and folder order.
    list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NormalizePackages.cmake)
    # The texts with the line ends and the extension that Windows's own tools expect.
    foreach(text IN ITEMS "packaging/readme-windows.txt;README.txt" "LICENSE;LICENSE.txt")
        list(GET text 0 source)
        list(GET text 1 name)
        configure_file(${source} ${PROJECT_BINARY_DIR}/packaging/${name} @ONLY NEWLINE_STYLE CRLF)
        install(FILES ${PROJECT_BINARY_DIR}/packaging/${name} DESTINATION .)
    endforeach()
    set(package_holds bin/trelix.dll bin/trelix-check.exe include/trelix.h lib/libtrelix.dll.a lib/trelix.lib lib/trelix.def
        lib/cmake/Trelix/TrelixConfig.cmake README.txt LICENSE.txt)
    if(TARGET kanvo)
        list(APPEND package_holds bin/kanvo.exe)
    endif()
    list(TRANSFORM package_holds PREPEND "${CPACK_PACKAGE_NAME}=")
    set(package_checks --crlf ${CPACK_PACKAGE_NAME}=README.txt --crlf ${CPACK_PACKAGE_NAME}=LICENSE.txt)
else()
    # CMake 3.25's own DEB generator writes ldconfig calls into maintainer
    # scripts where Debian wants dpkg's trigger, and ignores SOURCE_DATE_EPOCH,
    # so CPack stages each component and Debian's tools make the packages.
    set(CPACK_GENERATOR External)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/debian/build-packages.cmake)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_COMPONENTS_ALL libtrelix1 libtrelix-dev kanvo trelix-check)
    set(CPACK_KANVO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
    set(CPACK_KANVO_READELF ${CMAKE_READELF})
    set(CPACK_KANVO_STRIP ${CMAKE_STRIP})

    set(libdir usr/${CMAKE_INSTALL_LIBDIR})
    set(package_holds
        libtrelix1=${libdir}/libtrelix.so.1
        libtrelix-dev=usr/${CMAKE_INSTALL_INCLUDEDIR}/trelix.h
        libtrelix-dev=${libdir}/libtrelix.so
        libtrelix-dev=${libdir}/cmake/Trelix/TrelixConfig.cmake
        libtrelix-dev=${libdir}/pkgconfig/trelix.pc
        kanvo=usr/${CMAKE_INSTALL_BINDIR}/kanvo
        kanvo=usr/${CMAKE_INSTALL_DATADIR}/applications/kanvo.desktop
        kanvo=usr/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/kanvo.svg
        kanvo=usr/${CMAKE_INSTALL_DATADIR}/metainfo/org.example.kanvo.metainfo.xml
        kanvo=usr/${CMAKE_INSTALL_MANDIR}/man1/kanvo.1.gz
        trelix-check=usr/${CMAKE_INSTALL_BINDIR}/trelix-check
        trelix-check=usr/${CMAKE_INSTALL_MANDIR}/man1/trelix-check.1.gz)
    get_property(icon_sizes GLOBAL PROPERTY KANVO_HICOLOR_SIZES)
    foreach(size IN LISTS icon_sizes)
        list(APPEND package_holds kanvo=usr/${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/kanvo.png)
    endforeach()
    foreach(package IN LISTS CPACK_COMPONENTS_ALL)
        list(APPEND package_holds
            ${package}=usr/share/doc/${package}/copyright
            ${package}=usr/share/doc/${package}/changelog.Debian.gz)
    endforeach()
    # The program's dependency on the library comes from the binary, as does every package's on the C
    # library; the development files go with the run-time library of their own version.
    set(package_checks
        --depends "kanvo=libtrelix1" --depends "kanvo=libc6" --depends "libtrelix1=libc6" --depends "trelix-check=libc6"
        --depends "libtrelix-dev=libtrelix1 (= {version})")
    # Trelix alone makes no full set to check (below).
    if(BUILD_TESTING AND TARGET kanvo)
        find_program(KANVO_LINTIAN lintian REQUIRED)
        list(APPEND package_checks --lintian ${KANVO_LINTIAN})
    endif()
endif()

include(CPack)

# A sanitized build makes no package worth checking, nor does Trelix alone
# (BUILD_KANVO off) make the full set.
if(BUILD_TESTING AND NOT SANITIZERS AND TARGET kanvo)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME package_contents
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/checks/packaging/check_package.py
            --cpack ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
            --output ${PROJECT_BINARY_DIR}/packaging-test ${package_checks} ${package_holds})
    set_tests_properties(package_contents PROPERTIES LABELS packaging TIMEOUT 300)

    # A project of each kind of Windows developer's, built against the unpacked
    # archive and run: GNU (this build's own toolchain) and the MSVC ABI.
    if(WIN32)
        set_tests_properties(package_contents PROPERTIES FIXTURES_SETUP windows_archive)
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            set(msvc_target i686-pc-windows-msvc)
        else()
            set(msvc_target x86_64-pc-windows-msvc)
        endif()
        set(consumer ${PROJECT_SOURCE_DIR}/checks/packaging/zip-consumer)
        # The GNU one is built a second time from the archive's trelix.pc.
        find_program(TRELIX_PKG_CONFIG pkg-config REQUIRED)
        function(add_zip_consumer_test kind toolchain import_library other_library)
            set(pkg_config "")
            if(kind STREQUAL "gnu")
                set(pkg_config "-DPKG_CONFIG=${TRELIX_PKG_CONFIG}")
            endif()
            kanvo_add_wine_test(NAME trelix_zip_consumer_${kind}
                COMMAND ${CMAKE_COMMAND} "-DPACKAGES=${PROJECT_BINARY_DIR}/packaging-test" "-DTOOLCHAIN=${toolchain}" ${pkg_config}
                    "-DSETTINGS=${ARGN}" "-DIMPORT_LIBRARY=${import_library}" "-DOTHER_LIBRARY=${other_library}"
                    "-DWINE=${KANVO_WINE}" "-DWORK_DIR=${PROJECT_BINARY_DIR}/zip-consumer-${kind}"
                    -P ${consumer}/check.cmake)
            set_property(TEST trelix_zip_consumer_${kind} APPEND PROPERTY FIXTURES_REQUIRED windows_archive)
            set_property(TEST trelix_zip_consumer_${kind} APPEND PROPERTY LABELS packaging)
        endfunction()
        add_zip_consumer_test(gnu ${CMAKE_TOOLCHAIN_FILE} libtrelix.dll.a trelix.lib)
        add_zip_consumer_test(msvc ${consumer}/msvc-abi.cmake trelix.lib libtrelix.dll.a
            CMAKE_C_COMPILER_TARGET=${msvc_target})
    endif()
endif()
