# The Debian packages a build needs are those of the groups in scripts/bootstrap
# that its options call for. A build that lacks some of them stops here with
# one message that names them and the smallest profile that installs them all,
# rather than at the first compiler, library or program that CMake would not
# find. It comes before project(), ahead of a missing cross compiler, so the
# options it reads are only those the cache or the command line holds, an
# option not given being on, and the target is told by the toolchain file's
# name. On a system without dpkg, CMake's own messages name what is missing.
find_program(KANVO_DPKG_QUERY dpkg-query)
if(NOT KANVO_DPKG_QUERY)
    return()
endif()
foreach(option BUILD_KANVO BUILD_TESTING KANVO_BENCHMARKS)
    if(NOT DEFINED ${option} OR ${option})
        set(kanvo_${option} ON)
    else()
        set(kanvo_${option} OFF)
    endif()
endforeach()
get_filename_component(kanvo_toolchain "${CMAKE_TOOLCHAIN_FILE}" NAME)

set(kanvo_groups build)
if(kanvo_BUILD_KANVO)
    list(APPEND kanvo_groups kanvo)
endif()
if(kanvo_BUILD_TESTING)
    list(APPEND kanvo_groups tests)
endif()
if(kanvo_BUILD_TESTING AND kanvo_BUILD_KANVO)
    list(APPEND kanvo_groups kanvo-tests)
endif()
if(kanvo_KANVO_BENCHMARKS)
    list(APPEND kanvo_groups bench)
endif()
# Clang, and its run time of the sanitizers and the fuzzer.
if(CMAKE_CXX_COMPILER MATCHES "clang" OR kanvo_toolchain MATCHES "clang")
    list(APPEND kanvo_groups clang)
endif()
if(kanvo_toolchain MATCHES "mingw")
    list(APPEND kanvo_groups windows mingw)
elseif(kanvo_toolchain MATCHES "aarch64")
    list(APPEND kanvo_groups aarch64)
endif()

# The profile first, then what is missing.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/bootstrap --groups ${kanvo_groups}
    OUTPUT_VARIABLE kanvo_missing OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" kanvo_missing "${kanvo_missing}")
list(POP_FRONT kanvo_missing kanvo_profile)
if(kanvo_missing)
    list(JOIN kanvo_missing " " kanvo_missing)
    message(FATAL_ERROR "Run scripts/bootstrap ${kanvo_profile}: this build needs Debian packages that are not "
        "installed: ${kanvo_missing}")
endif()
