# Runs the Python block of README's "Using Trelix" section against LIBRARY, as
# a reader would paste it. WORK_DIR receives the extracted script. PRELOAD, if
# set, is the sanitizer run time that a sanitized LIBRARY needs in an
# uninstrumented interpreter.
foreach(var README LIBRARY PYTHON WORK_DIR)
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

set(fence "\n```python\n")
string(FIND "${section}" "${fence}" open)
if(open EQUAL -1)
    message(FATAL_ERROR "the \"Using Trelix\" section of ${README} has no python block")
endif()
string(LENGTH "${fence}" fence_length)
math(EXPR code "${open} + ${fence_length}")
string(SUBSTRING "${section}" ${code} -1 example)
string(FIND "${example}" "\n```" close)
if(close EQUAL -1)
    message(FATAL_ERROR "the python block in ${README} is not closed")
endif()
math(EXPR close "${close} + 1")
string(SUBSTRING "${example}" 0 ${close} example)

file(MAKE_DIRECTORY "${WORK_DIR}")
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
