# The data build: runs the forge on every build. The forge itself skips every step whose
# inputs, code and outputs are unchanged, so a build with nothing changed takes a moment.
# HALVEK_DATA_PACKAGE names a package file to pack the finished data folder into as well.
set(HALVEK_DATA_PACKAGE "" CACHE STRING "Also pack the data folder into this package file")

set(forge_pack_args)
if(HALVEK_DATA_PACKAGE)
  set(forge_pack_args --pack ${HALVEK_DATA_PACKAGE})
endif()

add_custom_target(data ALL
  COMMAND forge --source ${CMAKE_SOURCE_DIR} --data ${CMAKE_BINARY_DIR}/data
          --state ${CMAKE_BINARY_DIR}/forge-state ${forge_pack_args}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Building the data folder"
  VERBATIM USES_TERMINAL)

# The desktop icons of the installed game, in the hicolor layout (<size>x<size>/apps/), painted
# by the forge from the game's own life icon, the hero's head. They are not game data, so they
# are made beside the data folder.
set(HALVEK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(HALVEK_ICONS)
foreach(size IN LISTS HALVEK_ICON_SIZES)
  list(APPEND HALVEK_ICONS ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/halvek2.png)
endforeach()
add_custom_command(OUTPUT ${HALVEK_ICONS}
  COMMAND forge --icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS forge
  COMMENT "Painting the desktop icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${HALVEK_ICONS})
