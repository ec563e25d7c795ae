# Uninstalling: removes exactly the files that the last `cmake --install` of
# a build tree put there, as its manifest (install_manifest.txt) lists them,
# under the same DESTDIR (the manifest leaves it out: give it again), and then
# the manifest. Directories stay: other programs' files may share them.
#   included from CMakeLists.txt: the target uninstall of the build tree
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P cmake/Uninstall.cmake
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_LIST_FILE}
    VERBATIM)
  return()
endif()

if(NOT EXISTS "${MANIFEST}")
  message(STATUS "Nothing to uninstall: no ${MANIFEST}, the record that an install "
                 "of this build tree writes (and removing the tree forgets)")
  return()
endif()
file(STRINGS "${MANIFEST}" installed)
set(found FALSE)
set(kept)
foreach(listed IN LISTS installed)
  set(file "$ENV{DESTDIR}${listed}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    set(found TRUE)
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      list(APPEND kept "${file}")
    endif()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
if(kept)
  list(JOIN kept "\n  " kept)
  message(FATAL_ERROR "Could not remove (they belong to another user?):\n  ${kept}")
endif()
if(NOT found AND installed)
  # A DESTDIR other than the install's, most likely: keep the manifest.
  message(FATAL_ERROR "None of the files of ${MANIFEST} is there under DESTDIR='$ENV{DESTDIR}': "
                      "give the DESTDIR of the install (or remove the manifest if they are gone)")
endif()
file(REMOVE "${MANIFEST}")
