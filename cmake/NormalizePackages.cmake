# Run by cpack once it has written the packages (CPACK_PACKAGE_FILES). What an
# archive records besides its files' contents is made the same in every build:
# Debian's strip-nondeterminism sets each member's time to SOURCE_DATE_EPOCH
# (the commit's time when the build is a release), its permissions to 0644 or
# 0755 and, in a ZIP archive, the members' order to that of their names. CPack
# already takes a Debian package's file times from SOURCE_DATE_EPOCH; the
# package's own members would keep the umask's permissions.
find_program(KANVO_STRIP_NONDETERMINISM strip-nondeterminism)
if(NOT KANVO_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "Making packages needs strip-nondeterminism (scripts/bootstrap test installs it)")
endif()
set(timestamp "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(timestamp --timestamp "$ENV{SOURCE_DATE_EPOCH}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        # A Debian package is an ar archive, whose normalizer is off unless asked for.
        set(type ar --normalizers +ar)
    elseif(package MATCHES "\\.zip$")
        set(type zip)
    else()
        message(FATAL_ERROR "No normalizer for the package ${package}")
    endif()
    execute_process(COMMAND ${KANVO_STRIP_NONDETERMINISM} --type ${type} ${timestamp} "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
