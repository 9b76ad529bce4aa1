# Runs a block of README's "Using Trelix" section as a reader would paste it.
# BLOCK names the block's language: python (the default) or c. WORK_DIR
# receives the extracted file.
#
# python: runs it with PYTHON against LIBRARY. PRELOAD, if set, is the
# sanitizer run time that a sanitized LIBRARY needs in an uninstrumented
# interpreter.
#
# c: installs the build tree BUILD_DIR into a prefix in WORK_DIR, compiles the
# program as strict C99 with C_COMPILER and the flags pkg-config gives for the
# installed library (PKG_CONFIG; LIBDIR is the library folder relative to the
# prefix), and runs it. C_FLAGS and LINK_FLAGS (space-separated) are the flags
# the library itself was built with, which a sanitized library needs its users
# to share.
#
# sh: installs the Windows build tree BUILD_DIR into WORK_DIR/kanvo, laid out
# as the ZIP archive unpacks, copies FILES (a list) into WORK_DIR, runs the
# block there with sh, and then PROGRAM (a command) there with the DLLs of
# kanvo/bin beside it.
if(NOT BLOCK)
    set(BLOCK python)
endif()
if(BLOCK STREQUAL "python")
    set(required README LIBRARY PYTHON WORK_DIR)
elseif(BLOCK STREQUAL "c")
    set(required README BUILD_DIR LIBDIR C_COMPILER PKG_CONFIG WORK_DIR)
elseif(BLOCK STREQUAL "sh")
    set(required README BUILD_DIR FILES PROGRAM WORK_DIR)
else()
    message(FATAL_ERROR "run_readme_example: BLOCK is python, c or sh, not ${BLOCK}")
endif()
foreach(var ${required})
    if(NOT ${var})
        message(FATAL_ERROR "run_readme_example: ${var} is not set")
    endif()
endforeach()

file(READ "${README}" readme)
set(heading "\n## Using Trelix\n")
string(FIND "${readme}" "${heading}" section)
if(section EQUAL -1)
    message(FATAL_ERROR "${README} has no \"Using Trelix\" section")
endif()
string(LENGTH "${heading}" heading_length)
math(EXPR body "${section} + ${heading_length}")
string(SUBSTRING "${readme}" ${body} -1 section)
string(FIND "${section}" "\n## " next_heading)
if(NOT next_heading EQUAL -1)
    string(SUBSTRING "${section}" 0 ${next_heading} section)
endif()

set(fence "\n```${BLOCK}\n")
string(FIND "${section}" "${fence}" open)
if(open EQUAL -1)
    message(FATAL_ERROR "the \"Using Trelix\" section of ${README} has no ${BLOCK} block")
endif()
string(LENGTH "${fence}" fence_length)
math(EXPR code "${open} + ${fence_length}")
string(SUBSTRING "${section}" ${code} -1 example)
string(FIND "${example}" "\n```" close)
if(close EQUAL -1)
    message(FATAL_ERROR "the ${BLOCK} block in ${README} is not closed")
endif()
math(EXPR close "${close} + 1")
string(SUBSTRING "${example}" 0 ${close} example)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(BLOCK STREQUAL "c")
    file(WRITE "${WORK_DIR}/readme_example.c" "${example}")
    set(prefix "${WORK_DIR}/installed")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(libdir "${prefix}/${LIBDIR}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${libdir}/pkgconfig" "PKG_CONFIG_LIBDIR="
        "${PKG_CONFIG}" --cflags --libs trelix
        OUTPUT_VARIABLE pkg_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
    separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
    set(program "${WORK_DIR}/readme_example")
    execute_process(COMMAND "${C_COMPILER}" -std=c99 -Wall -Wextra -Wpedantic -Werror ${c_flags}
        "${WORK_DIR}/readme_example.c" -o "${program}" ${pkg_flags} "-Wl,-rpath,${libdir}" ${link_flags}
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${program}" COMMAND_ERROR_IS_FATAL ANY)
    return()
endif()

if(BLOCK STREQUAL "sh")
    file(WRITE "${WORK_DIR}/readme_example.sh" "${example}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK_DIR}/kanvo"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(COPY ${FILES} DESTINATION "${WORK_DIR}")
    execute_process(COMMAND sh -ex readme_example.sh WORKING_DIRECTORY "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB dlls "${WORK_DIR}/kanvo/bin/*.dll")
    file(COPY ${dlls} DESTINATION "${WORK_DIR}")
    execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)
    return()
endif()

file(WRITE "${WORK_DIR}/readme_example.py" "${example}")
# The preload goes to the interpreter alone, not to any wrapper script that
# starts it: a shell under ThreadSanitizer's run time crashes.
execute_process(COMMAND "${PYTHON}" -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE interpreter OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(run "${interpreter}")
if(PRELOAD)
    # The interpreter's own allocations live until exit by design.
    set(run "${CMAKE_COMMAND}" -E env "LD_PRELOAD=${PRELOAD}" ASAN_OPTIONS=detect_leaks=0 "${interpreter}")
endif()
execute_process(COMMAND ${run} "${WORK_DIR}/readme_example.py" "${LIBRARY}" COMMAND_ERROR_IS_FATAL ANY)
