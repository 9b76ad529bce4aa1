# Shared part of the mingw-w64 toolchains. The including file sets
# KANVO_MINGW_TRIPLE, CMAKE_SYSTEM_PROCESSOR and KANVO_MINGW_FLAGS.
#
# Debian's posix-thread-model compilers, because std::thread and std::mutex
# need it; the win32 model lacks them in libstdc++.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${KANVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KANVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KANVO_MINGW_TRIPLE}-windres)
# The "-posix" suffix hides the tool prefix from CMake's own guess.
set(CMAKE_AR ${KANVO_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB ${KANVO_MINGW_TRIPLE}-ranlib)
set(CMAKE_NM ${KANVO_MINGW_TRIPLE}-nm)
set(CMAKE_OBJDUMP ${KANVO_MINGW_TRIPLE}-objdump)
set(CMAKE_STRIP ${KANVO_MINGW_TRIPLE}-strip)
set(CMAKE_DLLTOOL ${KANVO_MINGW_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${KANVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "${KANVO_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KANVO_MINGW_FLAGS}")

# libgcc, libstdc++ and winpthread are linked in, so that a program needs only
# trelix.dll and the system's DLLs, and each DLL keeps its own run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

include(${CMAKE_CURRENT_LIST_DIR}/wine-emulator.cmake)
