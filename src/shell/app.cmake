# The desktop app `voltane`: built only where GTK 3, WebKitGTK 4.1, libsoup 3 and libdbus are.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VOLTANE_DESKTOP IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 dbus-1)
endif()
if(NOT VOLTANE_DESKTOP_FOUND)
  message(STATUS "voltane (desktop app): GTK 3 / WebKitGTK 4.1 / libsoup 3 / libdbus not found, not built")
  return()
endif()
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

# The interface's files become a GResource bundle served at voltane://localhost/. When the front
# end has been built (frontend/dist/index.html exists) its files are bundled; otherwise a single
# page saying so. The glob is checked again at every build, so building the front end later
# makes the next app build pick it up.
set(ui_dist ${PROJECT_SOURCE_DIR}/frontend/dist)
file(GLOB_RECURSE ui_dist_files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${ui_dist} ${ui_dist}/*)
if("index.html" IN_LIST ui_dist_files)
  set(ui_root ${ui_dist})
  set(ui_files ${ui_dist_files})
else()
  set(ui_root ${CMAKE_CURRENT_SOURCE_DIR}/resources/ui-missing)
  set(ui_files index.html)
endif()
set(ui_xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/app/voltane/Voltane/ui\">\n")
set(ui_depends)
foreach(file ${ui_files})
  string(APPEND ui_xml "    <file>${file}</file>\n")
  list(APPEND ui_depends ${ui_root}/${file})
endforeach()
string(APPEND ui_xml "  </gresource>\n</gresources>\n")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ui.gresource.xml CONTENT "${ui_xml}")

add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ui_resources.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${ui_root} --generate-source --c-name voltane_ui
          --target=${CMAKE_CURRENT_BINARY_DIR}/ui_resources.c ${CMAKE_CURRENT_BINARY_DIR}/ui.gresource.xml
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ui.gresource.xml ${ui_depends}
  COMMENT "Bundling the interface from ${ui_root}")
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/shell_resources.c
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${CMAKE_CURRENT_SOURCE_DIR}/resources --generate-source
          --c-name voltane_shell --target=${CMAKE_CURRENT_BINARY_DIR}/shell_resources.c
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/shell.gresource.xml
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/shell.gresource.xml
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/tray.png
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/tray-alternative.png
  COMMENT "Bundling the shell's images")

# The generated sources register their bundles from a constructor, so they are compiled into
# the program itself rather than a static library that could drop them.
add_executable(voltane
  main.cpp
  dbus_state.cpp
  ipc_scheme.cpp
  main_thread.cpp
  main_window.cpp
  run.cpp
  shell_commands.cpp
  tray_icon.cpp
  ui_scheme.cpp
  services/desktop_commands.cpp
  services/dialog_commands.cpp
  services/e2e_window_commands.cpp
  services/folder_picker.cpp
  services/http_commands.cpp
  services/window_commands.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/ui_resources.c
  ${CMAKE_CURRENT_BINARY_DIR}/shell_resources.c)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/ui_resources.c ${CMAKE_CURRENT_BINARY_DIR}/shell_resources.c
  PROPERTIES COMPILE_OPTIONS "-Wno-unused-parameter;-Wno-overlength-strings")
target_link_libraries(voltane PRIVATE voltane_shell_core voltane_app po PkgConfig::VOLTANE_DESKTOP ${CMAKE_DL_LIBS})
install(TARGETS voltane RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/data/app.voltane.Voltane.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/app.voltane.Voltane.png
        DESTINATION share/icons/hicolor/256x256/apps)
