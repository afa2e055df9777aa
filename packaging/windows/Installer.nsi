; The Windows installer: the VST3 bundle with both modules where 64-bit and
; 32-bit hosts look for it, the factory presets where hosts' preset browsers
; look, and an uninstaller registered with Windows that removes all of it.
; Silent with /S, for studios that deploy by script.
;
; makensis -DVERSION=1.0.0 -DBUNDLE=<Windows bundle folder>
;          -DPRESET_LIST=<generated .nsh> -DOUTFILE=<setup.exe> Installer.nsi
; (the build writes the preset list and runs it; see cmake/Packaging.cmake).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Corvane Kestrum"
!define VENDOR "Corvane Plugins"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VENDOR} ${PRODUCT}"
!define PRESET_FOLDER "$APPDATA\VST3 Presets\${VENDOR}\${PRODUCT}" ; ProgramData, for all users

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${VENDOR}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "LegalCopyright" "${VENDOR}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${PRESET_LIST}"

Var VendorFolder

; The 64-bit view of the machine where there is one, and the folders of
; every user.
!macro UseSystemView
  SetShellVarContext all
  StrCpy $VendorFolder "$PROGRAMFILES\${VENDOR}"
  ${If} ${RunningX64}
    SetRegView 64
    StrCpy $VendorFolder "$PROGRAMFILES64\${VENDOR}"
  ${EndIf}
  StrCpy $INSTDIR "$VendorFolder\${PRODUCT}"
!macroend

Function .onInit
  !insertmacro UseSystemView
FunctionEnd

Function un.onInit
  !insertmacro UseSystemView
FunctionEnd

Section "Install"
  ; 64-bit hosts look in Program Files\Common Files\VST3; 32-bit ones in
  ; the 32-bit Common Files, which on 32-bit Windows is the only one.
  ${If} ${RunningX64}
    SetOutPath "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    File /r "${BUNDLE}\*"
  ${EndIf}
  SetOutPath "$COMMONFILES32\VST3\${PRODUCT}.vst3"
  File /r "${BUNDLE}\*"

  SetOutPath "${PRESET_FOLDER}"
  !insertmacro InstallPresets

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put in place and nothing else: a preset the
; user saved beside ours stays, and a shared folder goes only when empty.
Section "Uninstall"
  ${If} ${RunningX64}
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    RMDir "$COMMONFILES64\VST3"
  ${EndIf}
  RMDir /r "$COMMONFILES32\VST3\${PRODUCT}.vst3"
  RMDir "$COMMONFILES32\VST3"

  !insertmacro RemovePresets
  RMDir "${PRESET_FOLDER}"
  RMDir "$APPDATA\VST3 Presets\${VENDOR}"
  RMDir "$APPDATA\VST3 Presets"

  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$VendorFolder"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
