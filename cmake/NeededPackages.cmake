# The Debian packages a build needs are one of scripts/bootstrap's profiles:
# run's for the deliverables alone, without tests or benchmarks (the run
# preset), test's for every other build. A build that lacks some of them stops
# here with one message that names them and the profile that installs them,
# rather than at the first compiler, library or program that CMake would not
# find. It comes before project(), ahead of a missing cross compiler, so the
# options it reads are only those the cache or the command line holds. On a
# system without dpkg, CMake's own messages name what is missing.
find_program(KANVO_DPKG_QUERY dpkg-query)
if(NOT KANVO_DPKG_QUERY)
    return()
endif()
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING AND DEFINED KANVO_BENCHMARKS AND NOT KANVO_BENCHMARKS)
    set(kanvo_profile run)
else()
    set(kanvo_profile test)
endif()
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/bootstrap --missing ${kanvo_profile}
    OUTPUT_VARIABLE kanvo_missing OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(kanvo_missing)
    string(REPLACE "\n" " " kanvo_missing "${kanvo_missing}")
    message(FATAL_ERROR "Run scripts/bootstrap ${kanvo_profile}: this build needs Debian packages that are not "
        "installed: ${kanvo_missing}")
endif()
