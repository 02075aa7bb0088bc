# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages, made by CPack from the install components deb_program and deb_data
# (packaging/Install.cmake; scripts/package):
#   halvek2_<version>-<revision>_amd64.deb     the program and its desktop files, its library
#                                              dependencies worked out by dpkg-shlibdeps
#   halvek2-data_<version>-<revision>_all.deb  the data, architecture-independent
# xz-compressed, with a DEP-5 copyright file and changelog.Debian.gz in each. scripts/package
# builds the program with the hardening flags of dpkg-buildflags (packaging/Hardening.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvek2)
set(CPACK_PACKAGE_VENDOR Z-Adazevoz)
set(CPACK_PACKAGE_CONTACT ${HALVEK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb_program deb_data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${HALVEK_DEB_REVISION})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# xz on every CPU the machine has: the data package is large.
set(CPACK_THREADS 0)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HALVEK_HOMEPAGE})

# Descriptions: a synopsis line, then the extended description in lines within 80 columns.
set(CPACK_DEBIAN_DEB_PROGRAM_PACKAGE_NAME halvek2)
set(CPACK_DEBIAN_DEB_PROGRAM_DESCRIPTION "3D platform game: collect every key before the air runs out
A single-player 3D platform game. Run and jump around tower-like levels,
over sinking and collapsing platforms and conveyor belts, collect every key
while the air runs out, dodge patrolling enemies and spikes, and leave
through the exit door. A drop-down console with its own command language,
configuration scripts and a lightmap baker come with it.")
set(CPACK_DEBIAN_DEB_PROGRAM_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL.so.1 by name when it makes the window, which dpkg-shlibdeps cannot see; the
# data comes in its own package of the very same version.
set(CPACK_DEBIAN_DEB_PROGRAM_PACKAGE_DEPENDS "libgl1, halvek2-data (= ${HALVEK_DEB_VERSION})")

set(CPACK_DEBIAN_DEB_DATA_PACKAGE_NAME halvek2-data)
set(CPACK_DEBIAN_DEB_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEB_DATA_DESCRIPTION "data for the 3D platform game Halvek2
The levels, models, pictures, fonts, sounds and music of Halvek2, a
single-player 3D platform game in which the hero collects every key before
the air runs out. Everything here is made from the game's own sources by its
data build.")
include(CPack)
