# ctest and try_run start the .exe files under Wine. A missing wine leaves the
# bare name, which fails every Windows test with "could not find executable".
find_program(KANVO_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(KANVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KANVO_WINE})
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
