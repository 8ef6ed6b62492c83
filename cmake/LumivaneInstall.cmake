# The install step. Every deliverable is staged by the install rules of its
# folder; this file adds what spans folders:
# - the sister program Amplon 3, installed when the build has it and otherwise
#   left out with a message;
# - the external-editor table in the main program's data folder;
# - manual pages, and the Debian package's copyright and changelog;
# - the per-user installer's payload (build/installer/files/HD), the same tree.

set(LV_DATA_FOLDER "${CMAKE_INSTALL_DATADIR}/Lumivane Software/Lumivane X7")

if(TARGET amplon3)
  install(TARGETS amplon3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  configure_file(${CMAKE_SOURCE_DIR}/res/desktop/amplon3.desktop.in ${CMAKE_BINARY_DIR}/res/desktop/amplon3.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/res/desktop/amplon3.desktop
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

# The polkit action of the privileged helper, for the package alone: polkit
# reads actions only from the system's own folder, never from a user's
# prefix or /opt. pkexec asks for an administrator at every run of the
# helper. The helper's path is the installed one, below the final prefix.
install(CODE "
  set(actions \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/polkit-1/actions\")
  file(READ \"${CMAKE_SOURCE_DIR}/res/polkit/com.lumivanesoftware.installer.policy.in\" policy)
  string(REPLACE \"@HELPER@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/lumivane/InstallerHelper\" policy \"\${policy}\")
  file(MAKE_DIRECTORY \"\${actions}\")
  file(WRITE \"\${actions}/com.lumivanesoftware.installer.policy\" \"\${policy}\")
  message(STATUS \"Installing: \${actions}/com.lumivanesoftware.installer.policy\")
" COMPONENT Package)

# The variable-data folder where a camera-profile import without an output
# folder builds the machine-wide factory database: the programs below /usr
# find it at /var/lib/lumivane and never write below /usr, which stays
# read-only at run time. The package alone makes it; a program below another
# prefix takes var/lib/lumivane there and the import makes it.
install(DIRECTORY DESTINATION /var/lib/lumivane COMPONENT Package)

# Manual pages (component Runtime: both install forms carry them) and the
# package's own documents, its copyright and changelog (component Package:
# the Debian package only), compressed as Debian wants them.
set(LV_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
set(LV_DOC_FILES)
function(lv_gzip_document source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(LV_DOC_FILES ${LV_DOC_FILES} ${output} PARENT_SCOPE)
endfunction()
set(LV_MANUAL_PAGES lumivane lumivane-settings-router lumivane-uninstaller)
if(TARGET amplon3)
  list(APPEND LV_MANUAL_PAGES amplon3)
endif()
foreach(page IN LISTS LV_MANUAL_PAGES)
  # A page that names the product's version is configured with it.
  set(source ${CMAKE_SOURCE_DIR}/res/man/${page}.1)
  if(EXISTS ${source}.in)
    configure_file(${source}.in ${LV_DOC_BUILD}/${page}.1 @ONLY)
    set(source ${LV_DOC_BUILD}/${page}.1)
  endif()
  lv_gzip_document(${source} ${LV_DOC_BUILD}/${page}.1.gz)
  install(FILES ${LV_DOC_BUILD}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/res/debian/changelog.in ${LV_DOC_BUILD}/changelog @ONLY)
lv_gzip_document(${LV_DOC_BUILD}/changelog ${LV_DOC_BUILD}/changelog.gz)
add_custom_target(lv_documents ALL DEPENDS ${LV_DOC_FILES})
install(FILES ${CMAKE_SOURCE_DIR}/res/debian/copyright ${LV_DOC_BUILD}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumivane COMPONENT Package)

# The per-user installer's payload: the same install step into
# build/installer/files/HD, the programs' prefix-relative tree that the
# installer copies below the user's prefix. Remade at every build.
if(TARGET lumivane-installer)
  set(LV_PAYLOAD ${CMAKE_BINARY_DIR}/installer/files/HD)
  add_custom_target(installer_payload ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LV_PAYLOAD}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${LV_PAYLOAD} --component Runtime --strip
    COMMENT "Staging the installer's payload in ${LV_PAYLOAD}"
    VERBATIM)
  foreach(program lumivane lumivane-settings-router lumivane-uninstaller UninstallerHelper InstallerHelper amplon3 LumivaneX7Plugin Amplon3Automation
      Amplon3Plugin amplon_settings)
    if(TARGET ${program})
      add_dependencies(installer_payload ${program})
    endif()
  endforeach()
  add_dependencies(installer_payload lv_documents)
  add_dependencies(lumivane-installer installer_payload)
endif()

# The Debian package, from the same install step (components Runtime and
# Package) under /usr. dpkg keeps its file list, so it carries no installer
# log; its uninstaller hands the removal to the package manager.
# shared-mime-info's and desktop-file-utils' triggers refresh the databases,
# and no maintainer script touches a home folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivane)
# The whole project version: CPack's own default drops its fourth part.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumivane Software")
set(CPACK_PACKAGE_CONTACT "Lumivane Software <support@lumivanesoftware.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo editor and organiser with an image enlarger")
# One line each, under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Lumivane X7 browses folders of photographs and videos without an import
step, keeps what it learns in a catalog with full-text search, and edits
images non-destructively, in layers with masks, from camera raw files too.

Amplon 3 enlarges photographs. Filter plug-ins let a host image editor run
either program; a settings router imports their settings files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
