# Windows x86 (32-bit), cross-built with Clang and LLD for the mingw-w64
# target. The same SSE-only floating point as the GCC build (mingw-i686.cmake).
set(KANVO_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KANVO_MINGW_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-common.cmake)
