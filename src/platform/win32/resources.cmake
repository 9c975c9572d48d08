# The Windows executables' resources (icon 100, version record, manifest),
# compiled by windres from updater.rc.in. The version is the project's.
enable_language(RC)
if(PROJECT_VERSION)
  set(UPDATER_VERSION ${PROJECT_VERSION})
else()
  set(UPDATER_VERSION 1.0.0)
endif()
string(REPLACE "." ";" _updater_version_parts "${UPDATER_VERSION}.0.0")
list(GET _updater_version_parts 0 UPDATER_VERSION_MAJOR)
list(GET _updater_version_parts 1 UPDATER_VERSION_MINOR)
list(GET _updater_version_parts 2 UPDATER_VERSION_PATCH)
set(UPDATER_ICON_FILE ${CMAKE_SOURCE_DIR}/resources/icon.ico)
set(UPDATER_MANIFEST_FILE ${CMAKE_CURRENT_LIST_DIR}/updater.manifest)
set(UPDATER_RC_FILE ${CMAKE_BINARY_DIR}/updater.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/updater.rc.in ${UPDATER_RC_FILE} @ONLY)
set_property(SOURCE ${UPDATER_RC_FILE} APPEND PROPERTY OBJECT_DEPENDS
  ${UPDATER_ICON_FILE} ${UPDATER_MANIFEST_FILE})

function(updater_add_win32_resources target)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/updater.rc)
endfunction()
