# Installs the library with a relocatable CMake package, so that an install tree
# can be moved or unpacked anywhere, and a pkg-config file.
# The run-time library and the files to build against it are separate install
# components, named after the Debian packages that carry them.
include(CMakePackageConfigHelpers)

install(TARGETS trelix EXPORT TrelixTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libtrelix1
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtrelix1 NAMELINK_COMPONENT libtrelix-dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtrelix-dev
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libtrelix-dev)

set(trelix_config_template cmake/TrelixConfig.cmake.in)
set(trelix_config_paths)
# Beside the GNU import library, the one in the MSVC format, which the build
# writes too, and the .def file that both come from, for other linkers and
# tools; the CMake package hands each kind of consumer its own.
if(WIN32)
    set(TRELIX_MSVC_IMPORT_LIBRARY ${CMAKE_INSTALL_LIBDIR}/trelix.lib)
    install(FILES $<TARGET_LINKER_FILE_DIR:trelix>/trelix.lib DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT libtrelix-dev)
    install(FILES ${TRELIX_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME trelix.def COMPONENT libtrelix-dev)
    set(trelix_config_template windows/TrelixConfig.cmake.in)
    set(trelix_config_paths PATH_VARS TRELIX_MSVC_IMPORT_LIBRARY)
endif()

set(trelix_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Trelix)
install(EXPORT TrelixTargets NAMESPACE Trelix:: DESTINATION ${trelix_cmake_dir} COMPONENT libtrelix-dev)
configure_package_config_file(${trelix_config_template}
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfig.cmake
    INSTALL_DESTINATION ${trelix_cmake_dir} ${trelix_config_paths})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TrelixConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfigVersion.cmake
    DESTINATION ${trelix_cmake_dir} COMPONENT libtrelix-dev)

# pkg-config's file names its prefix, as Debian's own do, so that pkg-config
# leaves the system's folders out and prints -ltrelix alone for /usr. The prefix
# is known only when installing (cmake --install --prefix, or CPack's /usr), so
# the file is configured a second time then. A Windows install is meant to move
# (the ZIP unpacks anywhere): there the prefix is found from the file's own
# place, which is why pkgconfig must sit two levels below it, as GNUInstallDirs
# puts it.
set(trelix_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(WIN32)
    file(RELATIVE_PATH trelix_pc_to_prefix "/prefix/${trelix_pc_dir}" "/prefix")
    set(trelix_pc_prefix "\${pcfiledir}/${trelix_pc_to_prefix}")
else()
    set(trelix_pc_prefix "@trelix_installed_prefix@")
endif()
configure_file(cmake/trelix.pc.in ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc @ONLY)
if(WIN32)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc DESTINATION ${trelix_pc_dir} COMPONENT libtrelix-dev)
else()
    # CPack's packages, too, are to name their own prefix rather than CPack's
    # staging folder: CPack installs into it through DESTDIR, with /usr as the
    # prefix (the top-level scope is where cmake/Packaging.cmake sets CPack up).
    set(CPACK_SET_DESTDIR ON PARENT_SCOPE)
    set(CPACK_INSTALL_PREFIX /usr PARENT_SCOPE)
    # A prefix given relative (cmake --install --prefix build/run/install) is
    # written out in full, as pkg-config's users work from other folders.
    # pkg-config hands out its flags as a shell reads words, so a space in the
    # prefix, or a quote or backslash, is escaped with a backslash.
    set(trelix_pc_install [==[
        set(trelix_pc "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@trelix_pc_dir@/trelix.pc")
        message(STATUS "Installing: ${trelix_pc}")
        get_filename_component(trelix_installed_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
        foreach(special "\\" " " "\t" "'" "\"")
            string(REPLACE "${special}" "\\${special}" trelix_installed_prefix "${trelix_installed_prefix}")
        endforeach()
        configure_file("@CMAKE_CURRENT_BINARY_DIR@/trelix.pc" "${trelix_pc}" @ONLY)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${trelix_pc}")]==])
    string(CONFIGURE "${trelix_pc_install}" trelix_pc_install @ONLY)
    install(CODE "${trelix_pc_install}" COMPONENT libtrelix-dev)
endif()
