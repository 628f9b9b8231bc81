# The Debian package: `cpack -G DEB` in the build folder (or scripts/package)
# makes wurlo_<version>_<arch>.deb with both programs, the desktop entry, the
# file types, the icon, the manual pages, the shell completion and the
# software-centre metadata. The shared libraries it needs (Qt 6 and the
# libraries the core links) are found by dpkg-shlibdeps, so Depends stays
# right when a dependency changes. No maintainer scripts: Debian's triggers
# refresh the file-type, desktop and icon caches when the files arrive.

set(wurlo_data ${PROJECT_SOURCE_DIR}/data)
set(wurlo_generated ${PROJECT_BINARY_DIR}/data)
set(VERSION ${PROJECT_VERSION})  # @VERSION@ in the files configured below

# Manual pages are written in Markdown and turned into roff by pandoc.
find_program(WURLO_PANDOC pandoc)
if(WURLO_PANDOC)
  foreach(page wurlo-cli wurlo)
    configure_file(${wurlo_data}/man/${page}.1.md ${wurlo_generated}/man/${page}.1.md @ONLY)
    # Debian keeps manual pages compressed; `man -l` reads them either way.
    add_custom_command(
      OUTPUT ${wurlo_generated}/man/${page}.1 ${wurlo_generated}/man/${page}.1.gz
      COMMAND ${WURLO_PANDOC} --standalone --to man ${wurlo_generated}/man/${page}.1.md
              -o ${wurlo_generated}/man/${page}.1
      COMMAND gzip -n -9 -c ${wurlo_generated}/man/${page}.1 > ${wurlo_generated}/man/${page}.1.gz
      DEPENDS ${wurlo_generated}/man/${page}.1.md
      COMMENT "Manual page ${page}(1)")
    list(APPEND wurlo_man_pages ${wurlo_generated}/man/${page}.1.gz)
  endforeach()
  add_custom_target(wurlo_man ALL DEPENDS ${wurlo_man_pages})
  install(FILES ${wurlo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "pandoc not found: the manual pages are not built (scripts/install-deps --package installs it)")
endif()

install(FILES ${wurlo_data}/completion/wurlo-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wurlo-cli)

if(WURLO_BUILD_GUI)
  configure_file(${wurlo_data}/wurlo.metainfo.xml ${wurlo_generated}/org.example.wurlo.metainfo.xml @ONLY)
  install(FILES ${wurlo_generated}/org.example.wurlo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Debian wants the copyright and a compressed changelog in the package's doc folder.
configure_file(${wurlo_data}/debian/changelog.in ${wurlo_generated}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${wurlo_generated}/debian/changelog.gz
  COMMAND gzip -n -9 -c ${wurlo_generated}/debian/changelog > ${wurlo_generated}/debian/changelog.gz
  DEPENDS ${wurlo_generated}/debian/changelog)
add_custom_target(wurlo_changelog ALL DEPENDS ${wurlo_generated}/debian/changelog.gz)
install(FILES ${wurlo_data}/debian/copyright ${wurlo_generated}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wurlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The WURLO developers <wurlo@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read parameter values out of CAD part and assembly files")
# The long description: an English and a German paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "WURLO reads the values of named parameters out of CAD model files (part
files and assembly files) without the CAD system, lists an assembly's
components and writes one plain-text report per model file. The window
(wurlo) works on one file or a whole folder tree, by hand or at a chosen
hour; the command line (wurlo-cli) also writes summary tables, bills of
materials and a searchable index of a whole vault.

WURLO liest die Werte benannter Parameter aus CAD-Modelldateien (Teile und
Baugruppen), ohne dass das CAD-System laufen muss, listet die Bauteile einer
Baugruppe und schreibt je Modelldatei einen Bericht als Textdatei.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/wurlo")
# Tab completion and the file-type caches work through these, but the
# programs run without them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# Qt's own dialogs in German, as the window is.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
