; The Windows installer of WURLO, for makensis (NSIS 3).
;   makensis -DVERSION=2.11 -DSTAGE=<folder> -DOUTFILE=<installer.exe> wurlo.nsi
; STAGE holds wurlo-cli.exe, and for the full installer wurlo.exe with the
; Qt libraries windeployqt put beside it (docs/WINDOWS.md). Without
; wurlo.exe the installer carries the command line only.
; Installed per user (no administrator rights): the program folder under
; %LOCALAPPDATA%\Programs, the Explorer entries and the uninstaller under
; HKEY_CURRENT_USER; the settings (QSettings, native format) stay in
; HKCU\Software\Wurlo\Wurlo, section "Optionen", and survive an update.
; 64-bit, as the programs it installs (and as Wine runs without its 32-bit part).
Target amd64-unicode
!ifndef VERSION
  !error "VERSION is not set"
!endif
!ifndef STAGE
  !error "STAGE is not set"
!endif
!ifndef OUTFILE
  !define OUTFILE "wurlo-${VERSION}-setup.exe"
!endif

Name "WURLO ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\WURLO"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\WURLO" "InstallLocation"
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\WURLO"
; One Explorer verb for every file named like a part or an assembly
; (NAME.prt.N, NAME.asm.N): the version number is the file's last
; extension, so the entry goes on all files and AppliesTo picks them.
!define VERB_KEY "Software\Classes\*\shell\Wurlo"

Section "WURLO"
  SetOutPath "$INSTDIR"
  File "${STAGE}\wurlo-cli.exe"
  !if /FileExists "${STAGE}\wurlo.exe"
    File /r "${STAGE}\*.*"
    WriteRegStr HKCU "${VERB_KEY}" "" "Mit WURLO öffnen"
    WriteRegStr HKCU "${VERB_KEY}" "Icon" '"$INSTDIR\wurlo.exe",0'
    WriteRegStr HKCU "${VERB_KEY}" "AppliesTo" 'System.FileName:~"*.prt.*" OR System.FileName:~"*.asm.*"'
    WriteRegStr HKCU "${VERB_KEY}\command" "" '"$INSTDIR\wurlo.exe" "%1"'
    ; "Öffnen mit" lists the program under its own name.
    WriteRegStr HKCU "Software\Classes\Applications\wurlo.exe" "FriendlyAppName" "WURLO"
    WriteRegStr HKCU "Software\Classes\Applications\wurlo.exe\shell\open\command" "" '"$INSTDIR\wurlo.exe" "%1"'
    CreateShortCut "$SMPROGRAMS\WURLO.lnk" "$INSTDIR\wurlo.exe"
  !endif
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "WURLO"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  DeleteRegKey HKCU "${VERB_KEY}"
  DeleteRegKey HKCU "Software\Classes\Applications\wurlo.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\WURLO.lnk"
  ; The user's settings (HKCU\Software\Wurlo) are kept.
  RMDir /r "$INSTDIR"
SectionEnd
