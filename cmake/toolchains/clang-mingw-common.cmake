# Shared part of the Clang toolchains for the mingw-w64 target: Clang and
# LLD from Debian's LLVM with the headers, C run time and libstdc++ of
# Debian's mingw-w64 GCC packages. The including file sets KANVO_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR, and KANVO_MINGW_FLAGS as the GCC toolchain does.
#
# Clang does not take the posix-thread-model GCC folder (12-posix) for a GCC
# installation, and without one it falls back on /usr/include and the host's
# C++ headers. The sysroot points it at the mingw-w64 tree alone; libstdc++'s
# headers and libraries, and winpthread, which GCC's posix driver adds by
# itself, are named here. LLD finds an archive's symbols wherever it stands
# on the line, so winpthread can go with the flags.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${KANVO_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KANVO_MINGW_TRIPLE})
set(CMAKE_SYSROOT /usr/${KANVO_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER ${KANVO_MINGW_TRIPLE}-windres)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
set(CMAKE_NM llvm-nm-14)
set(CMAKE_OBJDUMP ${KANVO_MINGW_TRIPLE}-objdump)
set(CMAKE_STRIP llvm-strip-14)
# binutils' dlltool takes the GNU options that the library's import library
# is written with (conversion-library/windows/Windows.cmake).
set(CMAKE_DLLTOOL ${KANVO_MINGW_TRIPLE}-dlltool)

set(gcc_dir /usr/lib/gcc/${KANVO_MINGW_TRIPLE}/12-posix)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${gcc_dir}/include/c++ ${gcc_dir}/include/c++/${KANVO_MINGW_TRIPLE} ${gcc_dir}/include/c++/backward)
set(CMAKE_C_FLAGS_INIT "${KANVO_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KANVO_MINGW_FLAGS}")

set(CMAKE_FIND_ROOT_PATH /usr/${KANVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# As with GCC, the run time is linked in, so that a program needs only
# trelix.dll and the system's DLLs. -B gives GCC's crtbegin.o and crtend.o
# precedence over mingw-w64's: only GCC's register the DWARF unwind tables
# that libgcc's unwinder reads on 32-bit x86, without which every C++
# exception there ends the program.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -static -B${gcc_dir} -L${gcc_dir} -lpthread")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/wine-emulator.cmake)
