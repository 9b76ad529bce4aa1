# SANITIZERS lists the sanitizers to build every target with (the asan and tsan
# presets set it); kanvo_sanitizers carries their flags, for kanvo_options and
# for the tests that build a consumer of the sanitized library, which needs the
# same. Reports are fatal so that a test cannot pass over one.
set(SANITIZERS "" CACHE STRING "Sanitizers to build every target with, for example address;undefined")
add_library(kanvo_sanitizers INTERFACE)
if(SANITIZERS)
    list(JOIN SANITIZERS "," _sanitizer_list)
    target_compile_options(kanvo_sanitizers INTERFACE
        -fsanitize=${_sanitizer_list} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(kanvo_sanitizers INTERFACE -fsanitize=${_sanitizer_list})
endif()

# LeakSanitizer's options for programs on the Qt backend: lsan.supp holds leaks
# inside Qt and the system's libraries. Harmless where nothing is sanitized.
# The path is quoted, as the sanitizers' option parser reads a value with
# spaces or colons in it.
set(SANITIZER_LSAN_OPTIONS "LSAN_OPTIONS=suppressions='${CMAKE_CURRENT_LIST_DIR}/lsan.supp':print_suppressions=0")

# sanitizer_runtime(<variable>) sets the variable to the sanitizers' run time
# library, for preloading into an uninstrumented program such as python3 that
# loads a sanitized library; to nothing when SANITIZERS is empty.
function(sanitizer_runtime variable)
    set(${variable} "" PARENT_SCOPE)
    if(NOT SANITIZERS)
        return()
    endif()
    if("thread" IN_LIST SANITIZERS)
        set(runtime tsan)
    elseif("address" IN_LIST SANITIZERS)
        set(runtime asan)
    else()
        set(runtime ubsan)
    endif()
    if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
        if(runtime STREQUAL "ubsan")
            set(runtime ubsan_standalone)
        endif()
        set(runtime_file libclang_rt.${runtime}-${CMAKE_SYSTEM_PROCESSOR}.so)
    else()
        set(runtime_file lib${runtime}.so)
    endif()
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=${runtime_file}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "the sanitizer run time ${runtime_file} is missing")
    endif()
    set(${variable} "${path}" PARENT_SCOPE)
endfunction()
