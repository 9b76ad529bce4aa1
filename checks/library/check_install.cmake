# Installs the build tree BUILD_DIR into a fresh prefix and builds and runs two
# outside consumers against it: one through pkg-config, whose flags must name
# that prefix and nothing else, and then, once the prefix has been moved, one
# through find_package(Trelix). The move proves that the CMake package does not
# record where it was installed. Both prefixes hold a space and letters beyond
# ASCII, as a user's folders do.
#
# CONSUMERS is the folder of the consumer sources, WORK_DIR a scratch folder,
# LIBDIR the library folder relative to the prefix,
# GENERATOR, C_COMPILER and PKG_CONFIG the tools to use, and C_FLAGS and
# LINK_FLAGS (space-separated) the flags the library itself was built with,
# which a sanitized library needs its users to share.
foreach(var BUILD_DIR CONSUMERS WORK_DIR LIBDIR GENERATOR C_COMPILER PKG_CONFIG)
    if(NOT ${var})
        message(FATAL_ERROR "check_install: ${var} is not set")
    endif()
endforeach()
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")

file(REMOVE_RECURSE "${WORK_DIR}")
set(installed "${WORK_DIR}/installed here ü")
set(prefix "${WORK_DIR}/moved thére")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${installed}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# pkg-config, as a hand-written build would use it, where the install was made.
set(libdir "${installed}/${LIBDIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${libdir}/pkgconfig" "PKG_CONFIG_LIBDIR="
    "${PKG_CONFIG}" --cflags --libs trelix
    OUTPUT_VARIABLE pkg_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Read as a shell reads them, its words are whole paths, spaces and all.
separate_arguments(pkg_words UNIX_COMMAND "${pkg_flags}")
set(expected "-I${installed}/include" "-L${libdir}" -ltrelix)
if(NOT pkg_words STREQUAL expected)
    message(FATAL_ERROR "pkg-config gives '${pkg_flags}', which a shell reads as [${pkg_words}], not [${expected}]")
endif()
set(program "${WORK_DIR}/pkg-config-consumer")
execute_process(COMMAND "${C_COMPILER}" -std=c99 -Wall -Wextra -Wpedantic -Werror ${c_flags}
    "${CONSUMERS}/consumer.c" -o "${program}" ${pkg_words} -Xlinker -rpath -Xlinker "${libdir}" ${link_flags}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${program}" COMMAND_ERROR_IS_FATAL ANY)

file(RENAME "${installed}" "${prefix}")

# find_package, with the search limited to the moved prefix.
set(build "${WORK_DIR}/find package")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CONSUMERS}/find-package" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${build}/CMakeCache.txt" found REGEX "^Trelix_DIR:" ENCODING UTF-8)
string(FIND "${found}" "${prefix}/" at)
if(NOT at GREATER -1)
    message(FATAL_ERROR "find_package found Trelix outside ${prefix}: ${found}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${build}/consumer" COMMAND_ERROR_IS_FATAL ANY)
