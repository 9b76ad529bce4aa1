# Installs the library with a relocatable CMake package and pkg-config file:
# neither records the prefix, so an install tree can be moved or unpacked anywhere.
include(CMakePackageConfigHelpers)

install(TARGETS trelix EXPORT TrelixTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(trelix_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Trelix)
install(EXPORT TrelixTargets NAMESPACE Trelix:: DESTINATION ${trelix_cmake_dir})
configure_package_config_file(cmake/TrelixConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfig.cmake
    INSTALL_DESTINATION ${trelix_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TrelixConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/TrelixConfigVersion.cmake
    DESTINATION ${trelix_cmake_dir})

# The prefix is found from the .pc file's own place, so pkgconfig must sit two
# levels below it, as GNUInstallDirs puts it.
file(RELATIVE_PATH trelix_pc_to_prefix
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/trelix.pc.in ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/trelix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
