# The MSVC ABI with LLVM's clang-cl and lld-link, without the Windows SDK or
# the MSVC C run time: the consumer is its own entry and links nothing but
# what its project names. CMAKE_C_COMPILER_TARGET picks the architecture.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-cl-14)
set(CMAKE_LINKER lld-link-14)
set(CMAKE_RC_COMPILER llvm-rc-14)
set(CMAKE_MT llvm-mt-14)
# Without a C run time no test program of CMake's links, so its checks of the
# compiler build a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_FLAGS_INIT "/GS- /clang:-ffreestanding")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/nodefaultlib /entry:main /subsystem:console /manifest:no")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
