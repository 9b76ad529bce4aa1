# Windows x86 (32-bit), cross-built with Debian's mingw-w64 compilers.
set(KANVO_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
# Floating point on SSE only: the library's rounding guard sets MXCSR alone, so
# no conversion may run on the x87 unit, whose rounding mode the caller keeps.
# SSE2 costs no reach, since Windows 8 and later do not run without it.
set(KANVO_MINGW_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
