# Warnings for every target of the project; the presets turn them into errors.
add_compile_options(-Wall -Wextra -Wpedantic)

# KANVO_SANITIZE lists the sanitizers to build every target with (the asan and
# tsan presets set it). Reports are fatal so that a test cannot pass over one.
set(KANVO_SANITIZE "" CACHE STRING "Sanitizers to build with, for example address;undefined")
if(KANVO_SANITIZE)
    list(JOIN KANVO_SANITIZE "," _kanvo_sanitizers)
    add_compile_options(-fsanitize=${_kanvo_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_kanvo_sanitizers})
endif()

# Hardening of every binary we ship.
include(CheckPIESupported)
check_pie_supported()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
    # Fortification needs the optimiser and clashes with the sanitizers' own
    # interceptors, so optimised builds without sanitizers get it.
    if(NOT KANVO_SANITIZE)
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
