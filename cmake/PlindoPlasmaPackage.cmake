# Plindo's Plasma wallpaper package (dist/plasma): its files and the root file for the Plasma
# version the build is for. The install rules and the copy the binary carries read the same list.

set(PLINDO_PLASMA_MAJOR 5 CACHE STRING "The Plasma major version (5 or 6) the wallpaper package is for")
set_property(CACHE PLINDO_PLASMA_MAJOR PROPERTY STRINGS 5 6)

set(PLINDO_PLASMA_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/dist/plasma/com.plindo.video)
# The package plays through the QML multimedia module of Plasma's Qt and GStreamer, which a Plasma
# installation does not always carry.
if(PLINDO_PLASMA_MAJOR STREQUAL "6")
    set(PLINDO_PLASMA_ROOT ${PROJECT_SOURCE_DIR}/dist/plasma/plasma6/main.qml)
    set(PLINDO_PLASMA_PLAYER_PACKAGES "qml6-module-qtmultimedia")
elseif(PLINDO_PLASMA_MAJOR STREQUAL "5")
    set(PLINDO_PLASMA_ROOT ${PLINDO_PLASMA_PACKAGE_DIR}/contents/ui/main.qml)
    set(PLINDO_PLASMA_PLAYER_PACKAGES "qml-module-qtmultimedia, libqt5multimedia5-plugins")
else()
    message(FATAL_ERROR "PLINDO_PLASMA_MAJOR is 5 or 6, not ${PLINDO_PLASMA_MAJOR}")
endif()

# Every file but the root, by path inside the package.
file(GLOB_RECURSE PLINDO_PLASMA_PACKAGE_FILES RELATIVE ${PLINDO_PLASMA_PACKAGE_DIR}
    CONFIGURE_DEPENDS ${PLINDO_PLASMA_PACKAGE_DIR}/*)
list(REMOVE_ITEM PLINDO_PLASMA_PACKAGE_FILES contents/ui/main.qml)
