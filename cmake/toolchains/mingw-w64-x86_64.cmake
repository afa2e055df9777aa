# Cross-builds the Windows x86-64 module on Debian with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KESTRUM_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
