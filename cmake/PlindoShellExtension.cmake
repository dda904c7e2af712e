# Plindo's GNOME Shell extension (dist/gnome-shell-extension): one body, made at build time into
# GNOME 43/44's format and into 45+'s ES modules. The install rules and the copy the binary carries
# (installed into the user's folder when missing) read the same files.

set(PLINDO_SHELL_EXTENSION_UUID plindo@plindo.com)
set(PLINDO_SHELL_EXTENSION_SOURCE ${PROJECT_SOURCE_DIR}/dist/gnome-shell-extension)
set(PLINDO_SHELL_EXTENSION_OUTPUT ${PROJECT_BINARY_DIR}/dist/gnome-shell-extension)
# The extension's version: it counts up with the app's minor and patch numbers.
math(EXPR PLINDO_SHELL_EXTENSION_VERSION
    "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + 0${PROJECT_VERSION_PATCH}")
# Included by the binary's module (which makes the files) and by the install rules (which only
# need the names).
set(PLINDO_SHELL_EXTENSION_FILES)
foreach(format 43 45)
    set(out ${PLINDO_SHELL_EXTENSION_OUTPUT}/${format}/${PLINDO_SHELL_EXTENSION_UUID})
    list(APPEND PLINDO_SHELL_EXTENSION_FILES ${out}/extension.js ${out}/metadata.json)
    if(TARGET plindo_shell_extension)
        continue()
    endif()
    add_custom_command(
        OUTPUT ${out}/extension.js ${out}/metadata.json
        COMMAND ${CMAKE_COMMAND} -DFORMAT=${format} -DSOURCE=${PLINDO_SHELL_EXTENSION_SOURCE}
            -DOUTPUT=${out} -DVERSION=${PLINDO_SHELL_EXTENSION_VERSION}
            -P ${PLINDO_SHELL_EXTENSION_SOURCE}/make-extension.cmake
        DEPENDS ${PLINDO_SHELL_EXTENSION_SOURCE}/plindo.js
            ${PLINDO_SHELL_EXTENSION_SOURCE}/head-${format}.js
            ${PLINDO_SHELL_EXTENSION_SOURCE}/tail-${format}.js
            ${PLINDO_SHELL_EXTENSION_SOURCE}/metadata.json.in
            ${PLINDO_SHELL_EXTENSION_SOURCE}/make-extension.cmake
        VERBATIM)
endforeach()
if(NOT TARGET plindo_shell_extension)
    add_custom_target(plindo_shell_extension ALL DEPENDS ${PLINDO_SHELL_EXTENSION_FILES})
endif()
