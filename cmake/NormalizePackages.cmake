# Run by cpack once it has written the ZIP archives (CPACK_PACKAGE_FILES). What
# an archive records besides its files' contents is made the same in every
# build: Debian's strip-nondeterminism sets each member's time to
# SOURCE_DATE_EPOCH (the user's, or the release's date: PackageDate.cmake), in UTC
# where CPack would write local time, its permissions to 0644 or 0755, and the
# members' order to that of their names, where CPack takes the order in which
# the file system lists the staged files.
find_program(KANVO_STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT KANVO_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "Making packages needs strip-nondeterminism (scripts/bootstrap test installs it)")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.zip$")
        message(FATAL_ERROR "No normalizer for the package ${package}")
    endif()
    execute_process(COMMAND ${KANVO_STRIP_NONDETERMINISM} --type zip --timestamp "$ENV{SOURCE_DATE_EPOCH}" "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
