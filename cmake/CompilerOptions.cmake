# Warnings for every target of the project; the presets turn them into errors.
add_compile_options(-Wall -Wextra -Wpedantic)

include(${CMAKE_CURRENT_LIST_DIR}/Sanitizers.cmake)

# Hardening of every binary we ship.
include(CheckPIESupported)
check_pie_supported()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_compile_options(-fstack-protector-strong -fstack-clash-protection)
    # Control-flow protection is the processor's: CET on x86, pointer
    # authentication and branch targets on 64-bit ARM.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        add_compile_options(-mbranch-protection=standard)
    else()
        add_compile_options(-fcf-protection)
    endif()
    # Fortification needs the optimiser and clashes with the sanitizers' own
    # interceptors, so optimised builds without sanitizers get it.
    if(NOT SANITIZERS)
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack LINKER:--enable-new-dtags)
elseif(WIN32)
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        add_link_options(LINKER:--high-entropy-va)
    endif()
endif()

# Reproducible builds: no path of the source or the build tree reaches a
# binary (debug information, __FILE__), so that one commit built in two places
# gives the same files; both trees read as ".", which also covers a build tree
# inside the source tree. A Windows binary's header carries no link time.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
if(WIN32)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
