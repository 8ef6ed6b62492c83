# The install step. Every deliverable is staged by the install rules of its
# folder; this file adds what spans folders:
# - the sister program Amplon 3, installed when the build has it and otherwise
#   left out with a message;
# - the external-editor table in the main program's data folder;
# - the per-user installer's payload (build/installer/files/HD), the same tree.

set(LV_DATA_FOLDER "${CMAKE_INSTALL_DATADIR}/Lumivane Software/Lumivane X7")

if(TARGET amplon3)
  install(TARGETS amplon3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  install(FILES ${CMAKE_SOURCE_DIR}/res/desktop/amplon3.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
  set(LV_HAVE_AMPLON3 1)
else()
  set(LV_HAVE_AMPLON3 0)
  install(CODE "message(STATUS \"Amplon 3 is not part of this build: its program and menu entry are left out\")"
    COMPONENT Runtime)
endif()

# LV_HAVE_AMPLON3 is 1 or 0: the install script runs without a policy
# version, where if(TRUE) reads TRUE as an unset variable.
# One row per sibling program, eight fields, the last one a single space:
# path, name, format (4 TIFF), bit depth (2: 16 bits), colour space (1003
# ProPhoto RGB), JPEG quality, TIFF compression, arguments. With no row there
# is no table. The path is the installed program's, below the final prefix
# (not the staging folder).
install(CODE "
  set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LV_DATA_FOLDER}\")
  set(table \"\${folder}/ExternalEditors.csv\")
  if(${LV_HAVE_AMPLON3})
    file(MAKE_DIRECTORY \"\${folder}\")
    file(WRITE \"\${table}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/amplon3,Amplon 3,4,2,1003,100,ORIGINAL, \\n\")
    message(STATUS \"Installing: \${table}\")
  else()
    message(STATUS \"Amplon 3 is not part of this build: ExternalEditors.csv has no row and is not installed\")
  endif()
" COMPONENT Runtime)

# The per-user installer's payload: the same install step into
# build/installer/files/HD, the programs' prefix-relative tree that the
# installer copies below the user's prefix. Remade at every build.
if(TARGET lumivane-installer)
  set(LV_PAYLOAD ${CMAKE_BINARY_DIR}/installer/files/HD)
  add_custom_target(installer_payload ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LV_PAYLOAD}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${LV_PAYLOAD} --component Runtime --strip
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${LV_PAYLOAD} --component PerUser --strip
    COMMENT "Staging the installer's payload in ${LV_PAYLOAD}"
    VERBATIM)
  foreach(program lumivane lumivane-settings-router lumivane-uninstaller UninstallerHelper amplon3 LumivaneX7Plugin
      Amplon3Plugin)
    if(TARGET ${program})
      add_dependencies(installer_payload ${program})
    endif()
  endforeach()
  add_dependencies(lumivane-installer installer_payload)
endif()

# The Debian package, from the same install step (component Runtime) under
# /usr. dpkg keeps its file list, so it carries no installer log and no
# uninstaller; shared-mime-info's and desktop-file-utils' triggers refresh
# the databases, and no maintainer script touches a home folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VENDOR "Lumivane Software")
set(CPACK_PACKAGE_CONTACT "Lumivane Software <support@lumivanesoftware.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lumivane X7 photo editor and organiser")
set(CPACK_PACKAGE_DESCRIPTION "Browses folders of photographs and videos, keeps a catalog with full-text search and edits non-destructively.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
