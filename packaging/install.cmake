# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/quillory                                     the program
#   lib/quillory/libApp.so                           its library
#   lib/quillory/publisher_server, translation_server  the local servers (see README: Install)
#   share/quillory/assets/...                        the content, typefaces and pictures
#   share/quillory/publisher/updates.json            the local publisher's update set
#   share/applications/app.quillory.Quillory.desktop
#   share/metainfo/app.quillory.Quillory.metainfo.xml
#   share/icons/hicolor/<n>x<n>/apps/app.quillory.Quillory.png
#   share/doc/quillory/copyright                     the code's licence (LICENSE)

set(QLY_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${QLY_ICON_DIR}/hicolor/512x512/apps/app.quillory.Quillory.png
    COMMAND asset_painter --icons ${QLY_ICON_DIR}
    DEPENDS asset_painter VERBATIM)
add_custom_target(qly_icons ALL DEPENDS ${QLY_ICON_DIR}/hicolor/512x512/apps/app.quillory.Quillory.png)

set(QLY_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quillory)
install(TARGETS Quillory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS App LIBRARY DESTINATION ${QLY_PRIVATE_LIBDIR})
set_target_properties(publisher_server translation_server PROPERTIES INSTALL_RPATH "")
install(TARGETS publisher_server translation_server RUNTIME DESTINATION ${QLY_PRIVATE_LIBDIR})
install(DIRECTORY ${QLY_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillory/assets)
install(FILES ${CMAKE_BINARY_DIR}/publisher/updates.json DESTINATION ${CMAKE_INSTALL_DATADIR}/quillory/publisher)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/app.quillory.Quillory.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/app.quillory.Quillory.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${QLY_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillory RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillory)
set(CPACK_PACKAGE_VENDOR "Quillory")
set(CPACK_PACKAGE_CONTACT "Quillory developers <developers@quillory.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Offline encyclopedia of natural and plant-based medicine")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillory)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries it links come from dpkg-shlibdeps; the platform plug-in Qt loads at run time
# does not show there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
