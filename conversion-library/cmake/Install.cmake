# Installs the library with a relocatable CMake package and pkg-config file:
# neither records the prefix, so an install tree can be moved or unpacked anywhere.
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

# The prefix is found from the .pc file's own place, so pkgconfig must sit two
# levels below it, as GNUInstallDirs puts it.
file(RELATIVE_PATH trelix_pc_to_prefix
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/trelix.pc.in ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT libtrelix-dev)
