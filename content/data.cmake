# SPDX-License-Identifier: GPL-3.0-or-later
# The data build: runs the forge on every build. The forge itself skips every step whose
# inputs, code and outputs are unchanged, so a build with nothing changed takes a moment.
# HALVEK_DATA_PACKAGE names a package file to pack the finished data folder into as well.
set(HALVEK_DATA_PACKAGE "" CACHE STRING "Also pack the data folder into this package file")

set(forge_pack_args)
if(HALVEK_DATA_PACKAGE)
  set(forge_pack_args --pack ${HALVEK_DATA_PACKAGE})
endif()

# The numbered levels: content/levels/NN.json becomes data/levels/NN.hlc.
file(GLOB level_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/levels/[0-9][0-9].json)
set(level_files)
foreach(level_source IN LISTS level_sources)
  get_filename_component(number ${level_source} NAME_WE)
  list(APPEND level_files ${CMAKE_BINARY_DIR}/data/levels/${number}.hlc)
endforeach()

# The desktop icons the install tree ships (share/icons/hicolor), painted by the forge into
# <build>/icons beside the data.
add_custom_target(data ALL
  COMMAND forge --source ${CMAKE_SOURCE_DIR} --data ${CMAKE_BINARY_DIR}/data
          --state ${CMAKE_BINARY_DIR}/forge-state ${forge_pack_args}
  COMMAND forge --icons ${CMAKE_BINARY_DIR}/icons
  BYPRODUCTS ${level_files}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Building the data folder"
  VERBATIM USES_TERMINAL)

# Every level ships with its proof, content/levels/NN.hdm: a demo that the replay player
# plays over the data just built and that must finish the level. A level without a proof, or
# whose proof no longer passes (the level, its file or the game's rules changed), fails the
# build. Each proof runs again when its level, its demo or the game's code changes.
if(TARGET replay)
  set(proof_stamps)
  foreach(level_source IN LISTS level_sources)
    get_filename_component(number ${level_source} NAME_WE)
    set(proof ${CMAKE_SOURCE_DIR}/content/levels/${number}.hdm)
    set(stamp ${CMAKE_BINARY_DIR}/proofs/${number}.passed)
    if(EXISTS ${proof})
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${stamp}
        COMMAND replay --quiet --data ${CMAKE_BINARY_DIR}/data ${proof}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/proofs
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS replay ${proof} ${CMAKE_BINARY_DIR}/data/levels/${number}.hlc
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        COMMENT "Playing the proof of level ${number}"
        VERBATIM)
    else()
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E echo
                "content/levels/${number}.json has no proof: make content/levels/${number}.hdm (see README)"
        COMMAND ${CMAKE_COMMAND} -E false
        DEPENDS ${level_source}
        VERBATIM)
    endif()
    list(APPEND proof_stamps ${stamp})
  endforeach()
  add_custom_target(proofs ALL DEPENDS ${proof_stamps})
  add_dependencies(proofs data)
endif()

# The difficulty curve: each proof played again with its held stretches a tick or two off
# (tools/prove --forgiveness), its figures kept in curve/NN.txt; then the table of every level
# (air left at the finish, forgiveness at 1 and 2 ticks, length) printed, and the build failed
# with one line per goal of the level set a level misses (tools/prove/Curve.cpp).
if(TARGET prove AND TARGET replay)
  set(figure_files)
  foreach(level_source IN LISTS level_sources)
    get_filename_component(number ${level_source} NAME_WE)
    set(proof ${CMAKE_SOURCE_DIR}/content/levels/${number}.hdm)
    set(figures ${CMAKE_BINARY_DIR}/curve/${number}.txt)
    add_custom_command(OUTPUT ${figures}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/curve
      COMMAND prove --data ${CMAKE_BINARY_DIR}/data --forgiveness ${proof} --figures ${figures}
      DEPENDS prove ${CMAKE_BINARY_DIR}/proofs/${number}.passed
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      COMMENT "Measuring how forgiving level ${number} is"
      VERBATIM)
    list(APPEND figure_files ${figures})
  endforeach()
  # The goals of the level set hold for every level shipped (the last levels' air is asked of
  # world 4 only): a level that misses one fails the build with a line saying which.
  set(curve_goals)
  set(curve_stamp ${CMAKE_BINARY_DIR}/curve/checked)
  add_custom_command(OUTPUT ${curve_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${curve_stamp}
    COMMAND prove --curve ${curve_goals} ${figure_files}
    COMMAND ${CMAKE_COMMAND} -E touch ${curve_stamp}
    DEPENDS prove ${figure_files}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "The levels' difficulty curve"
    VERBATIM)
  add_custom_target(curve ALL DEPENDS ${curve_stamp})
  add_dependencies(curve proofs)
endif()
