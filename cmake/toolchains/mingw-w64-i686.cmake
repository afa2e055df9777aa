# Cross-builds the Windows x86 module on Debian with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(KESTRUM_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# SSE2 arithmetic, as on x86-64: on the x87 unit flush-to-zero does nothing
# and its extended precision changes results. Hosts may call in with the
# stack only 4-byte aligned, so every function realigns it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
