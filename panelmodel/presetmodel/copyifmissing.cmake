# cmake -DSOURCE=<file> -DDESTINATION=<file> -P copyifmissing.cmake
# Copies SOURCE to DESTINATION unless something is already there.
if(NOT EXISTS "${DESTINATION}")
    get_filename_component(folder "${DESTINATION}" DIRECTORY)
    get_filename_component(name "${SOURCE}" NAME)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY "${SOURCE}" DESTINATION "${folder}")
    get_filename_component(destname "${DESTINATION}" NAME)
    if(NOT name STREQUAL destname)
        file(RENAME "${folder}/${name}" "${DESTINATION}")
    endif()
    message(STATUS "Installed the shipped presets: ${DESTINATION}")
endif()
