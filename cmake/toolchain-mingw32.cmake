# Cross-builds Escriturador.dll for 32-bit Windows (g++-mingw-w64-i686-posix).
set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
