# Windows x64, cross-built with Clang and LLD for the mingw-w64 target.
set(KANVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KANVO_MINGW_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-common.cmake)
