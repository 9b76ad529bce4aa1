# kanvo_options: the flags that every target of the project is built with,
# linked PRIVATE by each target where it is made (or by the function that makes
# it), so that GoogleTest's sources, which the cross builds compile, keep their
# own. Warnings (the presets turn them into errors), the hardening of every
# binary we ship, and the sanitizers of the build (cmake/Sanitizers.cmake).
add_library(kanvo_options INTERFACE)
target_compile_options(kanvo_options INTERFACE -Wall -Wextra -Wpedantic)

include(${CMAKE_CURRENT_LIST_DIR}/Sanitizers.cmake)
target_link_libraries(kanvo_options INTERFACE kanvo_sanitizers)

include(CheckPIESupported)
check_pie_supported()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(kanvo_options INTERFACE -fstack-protector-strong -fstack-clash-protection)
    # Control-flow protection is the processor's: CET on x86, pointer
    # authentication and branch targets on 64-bit ARM.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        target_compile_options(kanvo_options INTERFACE -mbranch-protection=standard)
    else()
        target_compile_options(kanvo_options INTERFACE -fcf-protection)
    endif()
    # Fortification needs the optimiser and clashes with the sanitizers' own
    # interceptors, so optimised builds without sanitizers get it.
    if(NOT SANITIZERS)
        target_compile_options(kanvo_options INTERFACE
            $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
    endif()
    target_link_options(kanvo_options INTERFACE
        LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack LINKER:--enable-new-dtags)
elseif(WIN32)
    target_link_options(kanvo_options INTERFACE LINKER:--dynamicbase LINKER:--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(kanvo_options INTERFACE LINKER:--high-entropy-va)
    endif()
endif()

# Reproducible builds: no path of the source or the build tree reaches a
# binary (debug information, __FILE__), so that one commit built in two places
# gives the same files; both trees read as ".", which also covers a build tree
# inside the source tree. A Windows binary's header carries no link time.
target_compile_options(kanvo_options INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
if(WIN32)
    target_link_options(kanvo_options INTERFACE LINKER:--no-insert-timestamp)
endif()
