# The framework, from Debian's package, with our fixes applied to a copy of
# its modules in the build tree; the installed package stays untouched.
#
# The copy is remade whenever a patch in cmake/patches changes. The package's
# own CMake configuration is copied beside it with the module path pointed at
# the copy, so find_package() sets up the patched modules.

find_path(KESTRUM_SYSTEM_JUCE_CONFIG_DIR JUCEConfig.cmake
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5 /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
          /usr/lib/cmake/JUCE-7.0.5 /usr/local/lib/cmake/JUCE-7.0.5
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KESTRUM_SYSTEM_JUCE_CONFIG_DIR)
    message(FATAL_ERROR "JUCE 7.0.5 is not installed (Debian: juce-modules-source; scripts/install-deps.sh installs it)")
endif()

file(STRINGS "${KESTRUM_SYSTEM_JUCE_CONFIG_DIR}/JUCEConfig.cmake" KESTRUM_JUCE_MODULES_LINE REGEX "JUCE_MODULES_DIR \"")
string(REGEX REPLACE ".*JUCE_MODULES_DIR \"([^\"]+)\".*" "\\1" KESTRUM_SYSTEM_JUCE_MODULES "${KESTRUM_JUCE_MODULES_LINE}")

file(GLOB KESTRUM_JUCE_PATCHES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/*.patch")
set(KESTRUM_JUCE_COPY "${CMAKE_BINARY_DIR}/juce")
file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" KESTRUM_JUCE_STAMP_TEXT)
string(APPEND KESTRUM_JUCE_STAMP_TEXT " ${KESTRUM_SYSTEM_JUCE_MODULES}")
foreach(patch IN LISTS KESTRUM_JUCE_PATCHES)
    file(SHA256 "${patch}" hash)
    string(APPEND KESTRUM_JUCE_STAMP_TEXT " ${hash}")
endforeach()

set(stamp "${KESTRUM_JUCE_COPY}/patched.stamp")
set(previous "")
if(EXISTS "${stamp}")
    file(READ "${stamp}" previous)
endif()
if(NOT previous STREQUAL KESTRUM_JUCE_STAMP_TEXT)
    message(STATUS "Copying the framework's modules to ${KESTRUM_JUCE_COPY} and applying ${PROJECT_SOURCE_DIR}/cmake/patches")
    file(REMOVE_RECURSE "${KESTRUM_JUCE_COPY}")
    file(COPY "${KESTRUM_SYSTEM_JUCE_MODULES}/" DESTINATION "${KESTRUM_JUCE_COPY}/modules")
    foreach(patch IN LISTS KESTRUM_JUCE_PATCHES)
        execute_process(COMMAND patch -p1 --forward --batch --quiet -i "${patch}"
            WORKING_DIRECTORY "${KESTRUM_JUCE_COPY}/modules"
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${patch} does not apply to the framework in ${KESTRUM_SYSTEM_JUCE_MODULES}")
        endif()
    endforeach()

    file(COPY "${KESTRUM_SYSTEM_JUCE_CONFIG_DIR}/" DESTINATION "${KESTRUM_JUCE_COPY}/config")
    file(READ "${KESTRUM_JUCE_COPY}/config/JUCEConfig.cmake" config)
    string(REPLACE "${KESTRUM_SYSTEM_JUCE_MODULES}" "${KESTRUM_JUCE_COPY}/modules" config "${config}")
    file(WRITE "${KESTRUM_JUCE_COPY}/config/JUCEConfig.cmake" "${config}")
    # The modules are sources and serve any architecture; the package's
    # version file would refuse a 32-bit build for its 64-bit build helper.
    file(READ "${KESTRUM_JUCE_COPY}/config/JUCEConfigVersion.cmake" version)
    string(REPLACE "if(\"FALSE\")\n  return()" "if(TRUE)\n  return()" version "${version}")
    file(WRITE "${KESTRUM_JUCE_COPY}/config/JUCEConfigVersion.cmake" "${version}")
    file(WRITE "${stamp}" "${KESTRUM_JUCE_STAMP_TEXT}")
endif()

# A build tree configured before may remember the package's own location.
set(JUCE_DIR "${KESTRUM_JUCE_COPY}/config" CACHE PATH "The framework's CMake configuration (the patched copy)" FORCE)
find_package(JUCE 7.0.5 CONFIG REQUIRED PATHS "${KESTRUM_JUCE_COPY}/config" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
