# How Plindo installs on Linux (`make install`): the binary (its QML is compiled into it), the
# desktop entry and icon that put it in the applications menu, a manual page and the documents a
# Debian package carries. `make package` turns the same tree into a .deb with CPack.
include(GNUInstallDirs)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(dist_out ${PROJECT_BINARY_DIR}/dist)
configure_file(${dist}/plindo.1 ${dist_out}/plindo.1 @ONLY)
# Plindo is its own upstream (a native package), so its change log is "changelog".
configure_file(${dist}/changelog ${dist_out}/changelog @ONLY)
# Compressed without a name or time stamp, so the package is the same from build to build.
add_custom_command(
    OUTPUT ${dist_out}/plindo.1.gz ${dist_out}/changelog.gz
    COMMAND gzip -9nkf ${dist_out}/plindo.1 ${dist_out}/changelog
    DEPENDS ${dist_out}/plindo.1 ${dist_out}/changelog
    VERBATIM)
add_custom_target(plindo_dist_documents ALL
    DEPENDS ${dist_out}/plindo.1.gz ${dist_out}/changelog.gz)

install(TARGETS plindo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/plindo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/plindo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${dist_out}/plindo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist}/copyright ${dist_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plindo)

# The Plasma wallpaper package that plays a video on KDE's desktop and lock screen, where Plasma
# looks for wallpaper packages.
include(${CMAKE_CURRENT_LIST_DIR}/PlindoPlasmaPackage.cmake)
set(plasma_package ${CMAKE_INSTALL_DATADIR}/plasma/wallpapers/com.plindo.video)
foreach(file ${PLINDO_PLASMA_PACKAGE_FILES})
    get_filename_component(folder ${file} DIRECTORY)
    install(FILES ${PLINDO_PLASMA_PACKAGE_DIR}/${file} DESTINATION ${plasma_package}/${folder})
endforeach()
install(FILES ${PLINDO_PLASMA_ROOT} DESTINATION ${plasma_package}/contents/ui)

# The GNOME Shell extension, in the system's extensions folder, in the format of the GNOME the
# package is for (Debian 12 has GNOME 43); the binary carries both formats for the user's folder.
set(PLINDO_GNOME_SHELL_FORMAT 43 CACHE STRING
    "The GNOME Shell extension format installed: 43 (GNOME 43 and 44) or 45 (GNOME 45 and later)")
set_property(CACHE PLINDO_GNOME_SHELL_FORMAT PROPERTY STRINGS 43 45)
include(${CMAKE_CURRENT_LIST_DIR}/PlindoShellExtension.cmake)
install(DIRECTORY
    ${PLINDO_SHELL_EXTENSION_OUTPUT}/${PLINDO_GNOME_SHELL_FORMAT}/${PLINDO_SHELL_EXTENSION_UUID}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plindo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Plindo developers <plindo@plindo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "different wallpapers on the desktop and the lock screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Plindo sets the system wallpaper, which the lock screen shows, to one
picture and draws another picture or a looping video on the desktop above
it. It runs in the panel's tray, keeps the pair applied and gives the
desktop back at quit. It works with GNOME, Cinnamon, MATE and XFCE on X11,
with KDE Plasma (where a movie can also play on the lock screen), with GNOME on
Wayland through its GNOME Shell extension, and with any other EWMH window
manager through the root window's picture.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binary links come from dpkg-shlibdeps; the QML modules it imports at run time
# and Qt's Wayland platform (its windows on a Wayland session) are not linked, so they are named
# here, with the faces the window falls back to where the program's own faces are not installed
# (Inter for text, DejaVu Serif, or Noto Serif when there).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtquick-dialogs, \
qml6-module-qtqml-workerscript, qml6-module-qt5compat-graphicaleffects, \
qml6-module-qt-labs-folderlistmodel, fonts-inter, fonts-dejavu-core, qt6-wayland")
# GNOME, Cinnamon and MATE keep the wallpaper under these schemas; without them Plindo says so.
# The Plasma wallpaper package's player and the decoders of common movies come next.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gsettings-desktop-schemas, fonts-noto-core, ${PLINDO_PLASMA_PLAYER_PACKAGES}, \
gstreamer1.0-plugins-good, gstreamer1.0-libav")
include(CPack)
