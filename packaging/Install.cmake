# SPDX-License-Identifier: GPL-3.0-or-later
# Three ways to ship the game from one build.
#
# The installed tree, the default of `cmake --install build --prefix P`:
#   P/bin/halvek2                               the program; it finds P/share/halvek2 from its
#                                               own place and runs there
#   P/share/halvek2/data/                       the data folder
#   P/share/applications/<app id>.desktop       the menu entry, named after the AppStream id
#   P/share/icons/hicolor/NxN/apps/halvek2.png  icons, painted by the forge, and
#   P/share/icons/hicolor/scalable/apps/halvek2.svg   the same drawing as SVG
#   P/share/metainfo/<app id>.metainfo.xml      for software centres
#   P/share/man/man6/halvek2.6                  the manual page
#   P/share/doc/halvek2/COPYING                 the licence
# An installed copy keeps the player's files in the user's XDG folders.
#
# The Debian packages (packaging/Package.cmake), the same files in Debian's places for games,
# as two install components of their own:
#   deb_program (halvek2):      /usr/games/halvek2, the menu entry, icons, AppStream file, the
#                               manual page gzipped, /usr/share/doc/halvek2/ (copyright,
#                               changelog.Debian.gz), its lintian override
#   deb_data (halvek2-data):    /usr/share/games/halvek2/data/, /usr/share/doc/halvek2-data/,
#                               its lintian override
# The program finds /usr/share/games/halvek2 from /usr/games as it finds share/halvek2 from bin.
#
# The self-contained folder, `cmake --install build --prefix dist --component folder` (what
# ./play does): the program, data/, COPYING and run-halvek2, which starts the game with the
# folder as its working folder, so config.hbt and autoexec.hbt stay beside it.
set(HALVEK_APP_ID io.github.zadazevoz.halvek2)
# The project has no public home yet: these addresses are placeholders, named as such, for the
# AppStream file, the package's Homepage and the copyright file.
set(HALVEK_HOMEPAGE "https://halvek2.example.org" CACHE STRING
    "The project's home page (a placeholder until it has one)")
set(HALVEK_BUG_TRACKER "https://halvek2.example.org/bugs" CACHE STRING
    "Where players report bugs (a placeholder until there is one)")
set(HALVEK_PACKAGE_MAINTAINER "Halvek2 maintainers <maintainers@halvek2.invalid>"
    CACHE STRING "The Maintainer field of the Debian packages")
# The Debian revision of this version's packages: <version>-<revision>.
set(HALVEK_DEB_REVISION 1)
set(HALVEK_DEB_VERSION ${PROJECT_VERSION}-${HALVEK_DEB_REVISION})
execute_process(COMMAND date -u -R -d "${HALVEK_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE HALVEK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(made ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/halvek2.metainfo.xml.in
               ${made}/${HALVEK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/halvek2.6.in ${made}/halvek2.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${made}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in ${made}/changelog.Debian @ONLY)

# Debian ships manual pages and changelogs gzipped at the highest level, without the file's
# name and time inside (-n), so the same input gives the same bytes.
set(gzipped)
foreach(file halvek2.6 changelog.Debian)
  add_custom_command(OUTPUT ${made}/${file}.gz
    COMMAND sh -c "gzip -9 -n -c '${made}/${file}' > '${made}/${file}.gz'"
    DEPENDS ${made}/${file}
    VERBATIM)
  list(APPEND gzipped ${made}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${gzipped})

# ---- the installed tree --------------------------------------------------------------------
install(TARGETS halvek2 DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halvek2/data
        COMPONENT game OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/halvek2.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${HALVEK_APP_ID}.desktop
        COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT game OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/halvek2.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${made}/${HALVEK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${made}/halvek2.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/COPYING DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvek2
        COMPONENT game)

# ---- the Debian packages' trees (relative to /usr) -----------------------------------------
install(TARGETS halvek2 DESTINATION games COMPONENT deb_program EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/halvek2.desktop
        DESTINATION share/applications RENAME ${HALVEK_APP_ID}.desktop
        COMPONENT deb_program EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor
        COMPONENT deb_program EXCLUDE_FROM_ALL OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/halvek2.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT deb_program EXCLUDE_FROM_ALL)
install(FILES ${made}/${HALVEK_APP_ID}.metainfo.xml
        DESTINATION share/metainfo COMPONENT deb_program EXCLUDE_FROM_ALL)
install(FILES ${made}/halvek2.6.gz DESTINATION share/man/man6
        COMPONENT deb_program EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION share/games/halvek2/data
        COMPONENT deb_data EXCLUDE_FROM_ALL OPTIONAL)
foreach(package_component halvek2:deb_program halvek2-data:deb_data)
  string(REPLACE ":" ";" pair ${package_component})
  list(GET pair 0 package)
  list(GET pair 1 component)
  install(FILES ${made}/copyright ${made}/changelog.Debian.gz
          DESTINATION share/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides.${package}
          DESTINATION share/lintian/overrides RENAME ${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# ---- the self-contained folder -------------------------------------------------------------
install(TARGETS halvek2 DESTINATION . COMPONENT folder EXCLUDE_FROM_ALL)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/halvek2.sh DESTINATION . RENAME run-halvek2
        COMPONENT folder EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION data
        COMPONENT folder EXCLUDE_FROM_ALL OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/COPYING DESTINATION . COMPONENT folder EXCLUDE_FROM_ALL)
