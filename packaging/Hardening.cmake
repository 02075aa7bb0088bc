# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with, for every program of the build: the flags of
# dpkg-buildflags with all hardening features on (stack protector and stack clash protection,
# control-flow protection, FORTIFY, format checks, RELRO and BIND_NOW), unless the packager's
# own DEB_BUILD_MAINT_OPTIONS says otherwise. Only the hardening flags are taken; the build
# type keeps its own optimisation and debug flags. Without dpkg-buildflags the same set is
# named here. The sanitizer and fuzz builds leave them out (FORTIFY's checked functions hide
# accesses from AddressSanitizer).
option(HALVEK_HARDENING "Build with the hardening flags of Debian's packages" ON)

if(HALVEK_HARDENING AND NOT HALVEK_ASAN AND NOT HALVEK_FUZZ)
  set(hardening_compile)
  set(hardening_link)
  find_program(HALVEK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(HALVEK_DPKG_BUILDFLAGS)
    set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    if(maint_options STREQUAL "")
      set(maint_options "hardening=+all")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
                ${HALVEK_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^-Wl,")
          list(APPEND hardening_link ${flag})
        elseif(flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|D_FORTIFY_SOURCE|U_FORTIFY_SOURCE|Wformat|Werror=format-security)")
          list(APPEND hardening_compile ${flag})
        endif()
      endforeach()
    endforeach()
  else()
    set(hardening_compile -fstack-protector-strong -fstack-clash-protection -fcf-protection
        -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security)
    set(hardening_link -Wl,-z,relro -Wl,-z,now)
  endif()
  list(REMOVE_DUPLICATES hardening_compile)
  list(REMOVE_DUPLICATES hardening_link)
  # FORTIFY works only in optimised code (and warns otherwise).
  foreach(flag IN LISTS hardening_compile)
    if(flag MATCHES "_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${hardening_link})
  message(STATUS "Hardening: ${hardening_compile} ${hardening_link}")
endif()
