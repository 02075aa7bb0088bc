# SPDX-License-Identifier: GPL-3.0-or-later
# Two ways to ship the game from one build.
#
# The installed tree, the default of `cmake --install build --prefix P` and the content of the
# Debian package:
#   P/bin/halvek2                               the program; it finds P/share/halvek2 from its
#                                               own place and runs there
#   P/share/halvek2/data/                       the data folder
#   P/share/applications/halvek2.desktop        the menu entry
#   P/share/icons/hicolor/NxN/apps/halvek2.png  icons, painted by the forge
#   P/share/metainfo/io.github.zadazevoz.halvek2.metainfo.xml   for software centres
#   P/share/man/man6/halvek2.6                  the manual page
# An installed copy keeps the player's files in the user's XDG folders.
#
# The self-contained folder, `cmake --install build --prefix dist --component folder` (what
# ./play does): the program, data/ and run-halvek2, which starts the game with the folder as
# its working folder, so config.hbt and autoexec.hbt stay beside it.
set(HALVEK_APP_ID io.github.zadazevoz.halvek2)

configure_file(${CMAKE_SOURCE_DIR}/packaging/halvek2.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${HALVEK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/halvek2.6.in
               ${CMAKE_BINARY_DIR}/packaging/halvek2.6 @ONLY)

install(TARGETS halvek2 DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/halvek2/data
        COMPONENT game OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/halvek2.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT game OPTIONAL)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${HALVEK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/packaging/halvek2.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

install(TARGETS halvek2 DESTINATION . COMPONENT folder EXCLUDE_FROM_ALL)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/halvek2.sh DESTINATION . RENAME run-halvek2
        COMPONENT folder EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION data
        COMPONENT folder EXCLUDE_FROM_ALL OPTIONAL)
