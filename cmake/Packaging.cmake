# The release packages, built into build/packages with everything else:
# the Debian package on Linux (with the LV2 module and the host tool), and
# the Windows installer when the Windows build it installs is given
# (KESTRUM_WINDOWS_BUILD, from scripts/build-windows.sh). scripts/package.sh
# copies them to dist/. All of them carry the project's version.

set(KESTRUM_PACKAGES_DIR "${CMAKE_BINARY_DIR}/packages")

find_program(KESTRUM_DPKG_DEB dpkg-deb)
if(KESTRUM_HAS_LV2 AND KESTRUM_DPKG_DEB)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE KESTRUM_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(KESTRUM_DEB "${KESTRUM_PACKAGES_DIR}/corvane-kestrum_${PROJECT_VERSION}_${KESTRUM_DEB_ARCH}.deb")
    add_custom_command(OUTPUT "${KESTRUM_DEB}"
        COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/debian/build-deb.sh"
                "${KESTRUM_DEB}" "${PROJECT_VERSION}"
                "${KESTRUM_BUNDLE_PATH}" "$<TARGET_FILE_DIR:Kestrum_LV2>"
                "$<TARGET_FILE:kestrum-host>" "${PROJECT_SOURCE_DIR}/resources/presets"
        DEPENDS Kestrum_VST3 Kestrum_LV2 kestrum-host
                "${PROJECT_SOURCE_DIR}/packaging/debian/build-deb.sh" "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
                "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${PROJECT_SOURCE_DIR}/packaging/debian/kestrum-host.1"
                ${KESTRUM_FACTORY_PRESET_FILES}
        COMMENT "Building the Debian package"
        VERBATIM)
    add_custom_target(kestrum-deb ALL DEPENDS "${KESTRUM_DEB}")
endif()

if(KESTRUM_WINDOWS_BUILD)
    find_program(KESTRUM_MAKENSIS makensis REQUIRED)
    set(KESTRUM_SETUP "${KESTRUM_PACKAGES_DIR}/Corvane-Kestrum-${PROJECT_VERSION}-Setup.exe")
    set(windowsBundle "${KESTRUM_WINDOWS_BUILD}/Corvane Kestrum.vst3")

    # The presets, each by name, so the uninstaller removes ours and leaves
    # any other file in the folder.
    set(list "!macro InstallPresets\n")
    set(removal "!macro RemovePresets\n")
    foreach(preset IN LISTS KESTRUM_FACTORY_PRESET_FILES)
        get_filename_component(name "${preset}" NAME)
        string(APPEND list "  File \"${preset}\"\n")
        string(APPEND removal "  Delete \"\${PRESET_FOLDER}\\${name}\"\n")
    endforeach()
    set(presetList "${CMAKE_BINARY_DIR}/packaging/InstallerPresets.nsh")
    file(WRITE "${presetList}.new" "${list}!macroend\n\n${removal}!macroend\n")
    file(COPY_FILE "${presetList}.new" "${presetList}" ONLY_IF_DIFFERENT)

    # The notices and the full licence, shown by the installer and left
    # beside its uninstaller.
    set(licence "${CMAKE_BINARY_DIR}/packaging/Licence.txt")
    file(READ "${PROJECT_SOURCE_DIR}/packaging/licence-notice.txt" notice)
    file(READ /usr/share/common-licenses/GPL-3 gpl)
    file(WRITE "${licence}.new" "${notice}${gpl}")
    file(COPY_FILE "${licence}.new" "${licence}" ONLY_IF_DIFFERENT)

    # The installer, and the same script built as a 64-bit program: the
    # installer check runs that one where no 32-bit program can run.
    set(KESTRUM_SETUP_64BIT "${CMAKE_BINARY_DIR}/packaging/Corvane-Kestrum-${PROJECT_VERSION}-Setup-64-bit.exe")
    foreach(variant IN ITEMS "" "amd64-unicode")
        if(variant STREQUAL "")
            set(output "${KESTRUM_SETUP}")
            set(target "")
        else()
            set(output "${KESTRUM_SETUP_64BIT}")
            set(target "-DTARGET=${variant}")
        endif()
        get_filename_component(outputFolder "${output}" DIRECTORY)
        add_custom_command(OUTPUT "${output}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${outputFolder}"
            COMMAND "${KESTRUM_MAKENSIS}" -V2 -NOCD ${target}
                    "-DVERSION=${PROJECT_VERSION}" "-DBUNDLE=${windowsBundle}"
                    "-DPRESET_LIST=${presetList}" "-DLICENCE=${licence}" "-DOUTFILE=${output}"
                    "${PROJECT_SOURCE_DIR}/packaging/windows/Installer.nsi"
            DEPENDS "${PROJECT_SOURCE_DIR}/packaging/windows/Installer.nsi" "${presetList}" "${licence}" ${KESTRUM_FACTORY_PRESET_FILES}
                    "${windowsBundle}/Contents/x86_64-win/Corvane Kestrum.vst3"
                    "${windowsBundle}/Contents/x86-win/Corvane Kestrum.vst3"
            COMMENT "Building the Windows installer (${output})"
            VERBATIM)
    endforeach()
    add_custom_target(kestrum-installer ALL DEPENDS "${KESTRUM_SETUP}" "${KESTRUM_SETUP_64BIT}")
endif()
