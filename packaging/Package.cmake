# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the installed tree (scripts/package):
# halvek2_<version>_amd64.deb, installing under /usr, its library dependencies worked out
# from the program by dpkg-shlibdeps.
set(HALVEK_PACKAGE_MAINTAINER "Halvek2 maintainers <maintainers@halvek2.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvek2)
set(CPACK_PACKAGE_VENDOR Z-Adazevoz)
set(CPACK_PACKAGE_CONTACT ${HALVEK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D platform game: collect every key before the air runs out")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player 3D platform game. Run and jump around tower-like levels, over sinking and
collapsing platforms and conveyor belts, collect every key while the air runs out, dodge
patrolling enemies and spikes, and leave through the exit door. A drop-down console with
its own command language, configuration scripts and a lightmap baker come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL.so.1 by name when it makes the window, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
include(CPack)
