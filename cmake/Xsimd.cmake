# xsimd, the header-only SIMD library (Debian: libxsimd-dev). Its headers are
# copied into the build tree so that a cross build can see them without
# seeing the rest of this machine's /usr/include.
find_path(KESTRUM_XSIMD_INCLUDE xsimd/xsimd.hpp PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTRUM_XSIMD_INCLUDE)
    message(FATAL_ERROR "xsimd is not installed (Debian: libxsimd-dev; scripts/install-deps.sh installs it)")
endif()

set(KESTRUM_XSIMD_COPY "${CMAKE_BINARY_DIR}/xsimd/include")
file(COPY "${KESTRUM_XSIMD_INCLUDE}/xsimd" DESTINATION "${KESTRUM_XSIMD_COPY}")
add_library(KestrumXsimd INTERFACE)
target_include_directories(KestrumXsimd SYSTEM INTERFACE "${KESTRUM_XSIMD_COPY}")
