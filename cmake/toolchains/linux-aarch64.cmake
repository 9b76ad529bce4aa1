# Linux on 64-bit ARM, cross-built with Debian's aarch64 compilers; ctest,
# gtest's discovery and try_run start the programs under qemu's user-mode
# emulation, with the cross compiler's sysroot as the root of the target's
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KANVO_AARCH64_TRIPLE aarch64-linux-gnu)
set(KANVO_AARCH64_SYSROOT /usr/${KANVO_AARCH64_TRIPLE})
set(CMAKE_C_COMPILER ${KANVO_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KANVO_AARCH64_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${KANVO_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A missing qemu leaves the bare name, which fails every test with "could not
# find executable".
find_program(KANVO_QEMU_AARCH64 NAMES qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
if(NOT KANVO_QEMU_AARCH64)
    set(KANVO_QEMU_AARCH64 qemu-aarch64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${KANVO_QEMU_AARCH64} -L ${KANVO_AARCH64_SYSROOT})
