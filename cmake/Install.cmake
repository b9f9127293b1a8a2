# `cmake --install`: the program, its help page, a desktop entry and the
# program icon at three sizes, in the usual places under the prefix.
include(GNUInstallDirs)
if(TARGET tintora)
  install(TARGETS tintora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tintora_sdl)
  install(TARGETS tintora_sdl LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tintora)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/help/Tintora.htm DESTINATION ${CMAKE_INSTALL_DATADIR}/tintora OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tintora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(scale 1 2 4)
  math(EXPR size "32 * ${scale}")
  set(png ${CMAKE_BINARY_DIR}/icons/tintora-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND export_icon ${png} ${scale}
    DEPENDS export_icon
    COMMENT "Program icon at ${size} x ${size}")
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tintora.png)
endforeach()
add_custom_target(program_icons ALL DEPENDS ${icon_files})
