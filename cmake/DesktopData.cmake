# The program's data files beside the installed program: help pages and icons under
# <datadir>, found from the program's folder (<bindir>) by the relative path
# TESSALY_DATA_FROM_PROGRAM. The build tree holds the same layout (build/src beside
# build/share), so a program started from the build finds them in the same way.
set(TESSALY_APP_ID com.orvane.Tessaly)
file(RELATIVE_PATH TESSALY_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}")
cmake_path(ABSOLUTE_PATH TESSALY_DATA_FROM_PROGRAM BASE_DIRECTORY "${CMAKE_BINARY_DIR}/src"
           NORMALIZE OUTPUT_VARIABLE TESSALY_STAGED_DATADIR)

# The PNG icons are drawn from the one SVG at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_source "${PROJECT_SOURCE_DIR}/data/icons/${TESSALY_APP_ID}.svg")
set(icon_folder "${TESSALY_STAGED_DATADIR}/icons/hicolor")
set(staged_icons "${icon_folder}/scalable/apps/${TESSALY_APP_ID}.svg")
add_custom_command(OUTPUT "${icon_folder}/scalable/apps/${TESSALY_APP_ID}.svg"
  COMMAND ${CMAKE_COMMAND} -E copy "${icon_source}" "${icon_folder}/scalable/apps/${TESSALY_APP_ID}.svg"
  DEPENDS "${icon_source}" VERBATIM)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  set(png "${icon_folder}/${size}x${size}/apps/${TESSALY_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${icon_folder}/${size}x${size}/apps"
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output "${png}" "${icon_source}"
    DEPENDS "${icon_source}" VERBATIM)
  list(APPEND staged_icons "${png}")
endforeach()

add_custom_target(tessaly_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/help" "${TESSALY_STAGED_DATADIR}/tessaly/help"
  DEPENDS ${staged_icons}
  COMMENT "Staging the help pages and icons in ${TESSALY_STAGED_DATADIR}")
