# The package's documents: the licence as a machine-readable copyright file,
# and the change log, compressed without a name or time stamp; with the
# lintian overrides, the install component debian, which only the package
# installs (a plain `cmake --install` leaves it out).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(POP_FRONT license_lines license_title)  # "MIT License"
set(copyright_holders)
set(license_text)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    list(APPEND copyright_holders "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    if(license_text)
      string(APPEND license_text " .\n")
    endif()
  else()
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE " \\.\n$" "" license_text "${license_text}")
list(JOIN copyright_holders "\n " copyright_holders)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: sampler

Files: *
Copyright: ${copyright_holders}
License: Expat
Comment: the ${license_title}, as in the file LICENSE of the source

License: Expat
${license_text}]])
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n -c '${PROJECT_SOURCE_DIR}/CHANGELOG' > '${changelog}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
# Lintian's word on what it flags wrongly here, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME sampler
        COMPONENT debian EXCLUDE_FROM_ALL)
