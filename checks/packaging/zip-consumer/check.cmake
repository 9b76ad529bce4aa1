# Unpacks the Windows archive that cpack made in PACKAGES, configures the
# consumer project beside this script against it with the toolchain TOOLCHAIN
# (more cache settings in SETTINGS, a list), fails unless the consumer's link
# command names the archive's lib/IMPORT_LIBRARY and not OTHER_LIBRARY, then
# builds it and runs it under WINE beside the archive's trelix.dll. Given
# PKG_CONFIG, it builds the same program a second time with the flags that the
# archive's trelix.pc gives, and runs that too. WORK_DIR is made afresh; the
# archive is unpacked, and the consumer built, in a folder whose name holds a
# space and letters beyond ASCII, as a Windows user's folders do.
foreach(var PACKAGES TOOLCHAIN IMPORT_LIBRARY OTHER_LIBRARY WINE WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "zip-consumer: ${var} is not set")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "zip-consumer: ${command} failed (${status}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(GLOB archives "${PACKAGES}/*.zip")
list(LENGTH archives count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "zip-consumer: expected one archive in ${PACKAGES}, found [${archives}]")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
set(home "${WORK_DIR}/Mes Projets à Zoë")
file(MAKE_DIRECTORY "${home}/unpacked")
file(ARCHIVE_EXTRACT INPUT "${archives}" DESTINATION "${home}/unpacked")
# The archive holds one folder, named after the package, its version and system.
file(GLOB prefix LIST_DIRECTORIES true "${home}/unpacked/*")

set(build "${home}/build")
list(TRANSFORM SETTINGS PREPEND -D)
# trelix.pc finds the prefix from its own place; read as a shell reads them,
# its flags are whole paths there.
set(programs consumer)
if(DEFINED PKG_CONFIG)
    run("${CMAKE_COMMAND}" -E env "PKG_CONFIG_LIBDIR=${prefix}/lib/pkgconfig" PKG_CONFIG_PATH=
        "${PKG_CONFIG}" --cflags --libs trelix)
    string(STRIP "${output}" pkg_flags)
    separate_arguments(pkg_words UNIX_COMMAND "${pkg_flags}")
    set(folders "")
    foreach(word IN LISTS pkg_words)
        if(word MATCHES "^-[IL](.*)$")
            file(REAL_PATH "${CMAKE_MATCH_1}" folder)
            list(APPEND folders "${folder}")
        endif()
    endforeach()
    file(REAL_PATH "${prefix}" real_prefix)
    if(NOT folders STREQUAL "${real_prefix}/include;${real_prefix}/lib")
        message(FATAL_ERROR "zip-consumer: pkg-config gives '${pkg_flags}', whose folders are [${folders}],"
            " not the archive's include and lib")
    endif()
    list(APPEND SETTINGS "-DTRELIX_PKG_CONFIG_FLAGS=${pkg_flags}")
    list(APPEND programs pkg_config_consumer)
endif()
# The prefix as a developer on Windows gives it; a cross toolchain, such as
# this build's own, looks for packages only below its root path, so the
# package's folder is named too.
run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${build}" -G Ninja --toolchain "${TOOLCHAIN}"
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${prefix}" "-DTrelix_DIR=${prefix}/lib/cmake/Trelix" ${SETTINGS})
run(ninja -C "${build}" -t commands consumer)
string(REGEX MATCH "[^\n]*consumer\\.exe[^\n]*" link "${output}")
string(FIND "${link}" "${prefix}/lib/${IMPORT_LIBRARY}" wanted)
string(FIND "${link}" "${OTHER_LIBRARY}" other)
if(wanted EQUAL -1 OR NOT other EQUAL -1)
    message(FATAL_ERROR
        "zip-consumer: the consumer links with\n  ${link}\nnot with ${prefix}/lib/${IMPORT_LIBRARY} alone")
endif()
message(STATUS "zip-consumer: links with lib/${IMPORT_LIBRARY}: ${link}")

run("${CMAKE_COMMAND}" --build "${build}")
file(COPY "${prefix}/bin/trelix.dll" DESTINATION "${build}")
foreach(program IN LISTS programs)
    execute_process(COMMAND ${WINE} "${build}/${program}.exe" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR
            "zip-consumer: ${program}.exe exits with ${status}: the number of wrong values, 100 for false")
    endif()
    message(STATUS "zip-consumer: ${program}.exe converts the 1001 values through trelix.dll")
endforeach()
