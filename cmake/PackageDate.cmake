# Read by cpack before it installs anything: every time that the packages
# record (the members' times, the Debian archives' clamp, the PE header that
# strip writes afresh) comes from SOURCE_DATE_EPOCH. A user who sets it gets
# that time; otherwise it is the release's date, so that running the same
# cpack command twice gives the same files.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KANVO_RELEASE_TIME}")
endif()
