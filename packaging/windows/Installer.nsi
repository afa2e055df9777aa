; The Windows installer: the VST3 bundle with both modules where 64-bit and
; 32-bit hosts look for it, the factory presets where hosts' preset browsers
; look, and an uninstaller registered with Windows that removes all of it.
; Silent with /S, for studios that deploy by script.
;
; makensis -DVERSION=1.0.0 -DBUNDLE=<Windows bundle folder> -DLICENCE=<text>
;          -DPRESET_LIST=<generated .nsh> -DOUTFILE=<setup.exe> Installer.nsi
; (the build writes the preset list and runs it; see cmake/Packaging.cmake).
; -DTARGET=amd64-unicode makes the same installer as a 64-bit program, which
; the build uses to check the script where 32-bit programs cannot run.

!ifdef TARGET
  Target ${TARGET}
  !pragma warning disable 6012 ; a 64-bit program knows it runs on 64-bit Windows: the 32-bit branches go
!endif
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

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
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${PRESET_LIST}"

; A file that cannot be written (a host has the module loaded) stops the
; install with an error rather than leaving the old file in place.
AllowSkipFiles off

; The 64-bit view of the machine where there is one, and the folders of
; every user.
!macro UseSystemView
  SetShellVarContext all
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

; The shared folders this install creates, so that the uninstaller removes
; those and no other.
Var CreatedFolders

!macro NoteCreatedFolder FOLDER NAME
  ${IfNot} ${FileExists} "${FOLDER}\*.*"
    StrCpy $CreatedFolders "$CreatedFolders${NAME};"
  ${EndIf}
!macroend

!macro RemoveFolderIfCreated FOLDER NAME
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "CreatedFolders"
  ${If} $0 != ""
    Push $0
    Push "${NAME};"
    Call un.Contains
    Pop $1
    ${If} $1 == 1
      RMDir "${FOLDER}"
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro UseSystemView
  ${If} $INSTDIR == "" ; not given with /D=
    StrCpy $INSTDIR "$PROGRAMFILES\${VENDOR}\${PRODUCT}"
    ${If} ${RunningX64}
      StrCpy $INSTDIR "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro UseSystemView
FunctionEnd

; Pushes 1 when the first string holds the second, else 0.
Function un.Contains
  Exch $R1 ; the part
  Exch
  Exch $R0 ; the whole
  Push $R2
  Push $R3
  StrLen $R3 $R1
  StrCpy $R2 0
  loop:
    StrCpy $1 $R0 $R3 $R2
    StrCmp $1 "" notFound
    StrCmp $1 $R1 found
    IntOp $R2 $R2 + 1
    Goto loop
  found:
    StrCpy $R0 1
    Goto done
  notFound:
    StrCpy $R0 0
  done:
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Section "Install"
  ; An installed release is removed first, by its own uninstaller, so no
  ; file of it (a preset since renamed, a module of another layout) stays.
  ; The folders an earlier install made stay ours after it is removed (its
  ; uninstaller, run in place, cannot yet remove the folder it runs from).
  ReadRegStr $R6 HKLM "${UNINSTALL_KEY}" "CreatedFolders"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\Uninstall.exe"
    ExecWait '"$0\Uninstall.exe" /S _?=$0' $1
    ${If} $1 != 0
      SetErrorLevel 2
      Abort "The installed ${PRODUCT} could not be removed (is a host running?). Close your hosts and try again."
    ${EndIf}
    Delete "$0\Uninstall.exe"
    RMDir "$0"
  ${EndIf}

  StrCpy $CreatedFolders ""
  ${If} ${RunningX64}
    !insertmacro NoteCreatedFolder "$COMMONFILES64\VST3" "vst3-64"
  ${EndIf}
  !insertmacro NoteCreatedFolder "$COMMONFILES32\VST3" "vst3-32"
  !insertmacro NoteCreatedFolder "$APPDATA\VST3 Presets" "presets"
  !insertmacro NoteCreatedFolder "$APPDATA\VST3 Presets\${VENDOR}" "presets-vendor"
  ; The install folder and its parent (the vendor's folder by default; a
  ; folder of the user's when /D= names one inside it).
  !insertmacro NoteCreatedFolder "$INSTDIR" "install"
  ${GetParent} "$INSTDIR" $R4
  !insertmacro NoteCreatedFolder "$R4" "install-parent"
  StrCpy $CreatedFolders "$CreatedFolders$R6"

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
  File "/oname=Licence.txt" "${LICENCE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://corvane.example"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolders" "$CreatedFolders"
  ${GetSize} "$COMMONFILES32\VST3\${PRODUCT}.vst3" "/S=0K" $0 $1 $2
  ${If} ${RunningX64}
    IntOp $0 $0 * 2
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Stops the uninstall, before anything is removed, when a host has the
; module loaded (a loaded module cannot be opened for writing).
!macro StopIfInUse MODULE
  ${If} ${FileExists} "${MODULE}"
    ClearErrors
    FileOpen $R5 "${MODULE}" a
    ${If} ${Errors}
      SetErrorLevel 2
      Abort "${PRODUCT} is in use by a host and could not be removed. Close your hosts and uninstall again."
    ${EndIf}
    FileClose $R5
  ${EndIf}
!macroend

; Removes what the installer put in place and nothing else: a preset the
; user saved beside ours stays, and a folder goes only when the install
; made it and it is empty.
Section "Uninstall"
  ; A module a host still has loaded cannot go: every module is checked
  ; first, so nothing is removed, and the uninstaller and its entry stay to
  ; be run again once the host is closed.
  ${If} ${RunningX64}
    !insertmacro StopIfInUse "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents\x86_64-win\${PRODUCT}.vst3"
    !insertmacro StopIfInUse "$COMMONFILES64\VST3\${PRODUCT}.vst3\Contents\x86-win\${PRODUCT}.vst3"
  ${EndIf}
  !insertmacro StopIfInUse "$COMMONFILES32\VST3\${PRODUCT}.vst3\Contents\x86_64-win\${PRODUCT}.vst3"
  !insertmacro StopIfInUse "$COMMONFILES32\VST3\${PRODUCT}.vst3\Contents\x86-win\${PRODUCT}.vst3"

  ${If} ${RunningX64}
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
  ${EndIf}
  RMDir /r "$COMMONFILES32\VST3\${PRODUCT}.vst3"
  ${If} ${FileExists} "$COMMONFILES64\VST3\${PRODUCT}.vst3\*.*"
  ${OrIf} ${FileExists} "$COMMONFILES32\VST3\${PRODUCT}.vst3\*.*"
    SetErrorLevel 2
    Abort "${PRODUCT} is in use by a host and could not be removed. Close your hosts and uninstall again."
  ${EndIf}
  ${If} ${RunningX64}
    !insertmacro RemoveFolderIfCreated "$COMMONFILES64\VST3" "vst3-64"
  ${EndIf}
  !insertmacro RemoveFolderIfCreated "$COMMONFILES32\VST3" "vst3-32"

  !insertmacro RemovePresets
  RMDir "${PRESET_FOLDER}"
  !insertmacro RemoveFolderIfCreated "$APPDATA\VST3 Presets\${VENDOR}" "presets-vendor"
  !insertmacro RemoveFolderIfCreated "$APPDATA\VST3 Presets" "presets"

  Delete "$INSTDIR\Licence.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ${un.GetParent} "$INSTDIR" $R4
  !insertmacro RemoveFolderIfCreated "$INSTDIR" "install"
  !insertmacro RemoveFolderIfCreated "$R4" "install-parent"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
