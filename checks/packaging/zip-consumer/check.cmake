# Unpacks the Windows archive that cpack made in PACKAGES, configures the
# consumer project beside this script against it with the toolchain TOOLCHAIN
# (more cache settings in SETTINGS, a list), fails unless the consumer's link
# command names the archive's lib/IMPORT_LIBRARY and not OTHER_LIBRARY, then
# builds it and runs it under WINE beside the archive's trelix.dll. WORK_DIR
# is made afresh.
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
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
file(ARCHIVE_EXTRACT INPUT "${archives}" DESTINATION "${WORK_DIR}/unpacked")
# The archive holds one folder, named after the package, its version and system.
file(GLOB prefix LIST_DIRECTORIES true "${WORK_DIR}/unpacked/*")

set(build "${WORK_DIR}/build")
list(TRANSFORM SETTINGS PREPEND -D)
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
execute_process(COMMAND ${WINE} "${build}/consumer.exe" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "zip-consumer: consumer.exe exits with ${status}: the number of wrong values, 100 for false")
endif()
message(STATUS "zip-consumer: consumer.exe converts the 1001 values through trelix.dll")
