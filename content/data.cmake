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
