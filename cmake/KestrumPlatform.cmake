# What differs between the targets, decided in one place.

# The folder of the VST3 bundle that holds the module, and the module's suffix.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(KESTRUM_VST3_PLATFORM_FOLDER "x86_64-win")
    else()
        set(KESTRUM_VST3_PLATFORM_FOLDER "x86-win")
    endif()
    set(KESTRUM_VST3_MODULE_SUFFIX ".vst3")
elseif(APPLE)
    set(KESTRUM_VST3_PLATFORM_FOLDER "MacOS")
    set(KESTRUM_VST3_MODULE_SUFFIX "")
else()
    set(KESTRUM_VST3_PLATFORM_FOLDER "x86_64-linux")
    set(KESTRUM_VST3_MODULE_SUFFIX ".so")
endif()

# Editor snapshots read the X server: Linux only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(KESTRUM_HAS_X11 ON)
else()
    set(KESTRUM_HAS_X11 OFF)
endif()

# MinGW: the C and C++ runtimes linked in, so the module and the tools need
# no MinGW DLL beside them.
#
# The framework package leaves out its bundled zlib, PNG and JPEG code; zlib
# comes from Debian's MinGW package, libpng and libjpeg-turbo are cross-built
# into KESTRUM_WINDOWS_PREFIX (scripts/build-windows-libraries.sh).
if(MINGW)
    add_link_options(-static -static-libgcc -static-libstdc++)

    find_package(ZLIB REQUIRED)
    find_path(KESTRUM_PNG_INCLUDE_DIR png.h REQUIRED)
    find_library(KESTRUM_PNG_LIBRARY NAMES png16 png REQUIRED)
    find_path(KESTRUM_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
    find_library(KESTRUM_JPEG_LIBRARY NAMES jpeg REQUIRED)
    add_library(KestrumImageLibraries INTERFACE)
    target_include_directories(KestrumImageLibraries SYSTEM INTERFACE
        "${KESTRUM_PNG_INCLUDE_DIR}" "${KESTRUM_JPEG_INCLUDE_DIR}")
    target_link_libraries(KestrumImageLibraries INTERFACE
        "${KESTRUM_PNG_LIBRARY}" "${KESTRUM_JPEG_LIBRARY}" ZLIB::ZLIB)
endif()
