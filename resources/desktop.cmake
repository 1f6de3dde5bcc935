# What `cmake --install` puts in place for the desktop: the program, its
# desktop entry, its icon in the icon theme and its AppStream metadata, all
# named after the application id (resources.cmake). Included from
# src/CMakeLists.txt after resources.cmake.
include(GNUInstallDirs)

# The maker's page that File > Visit opens is also the project's home page.
if(AMPDESK_MAKER_SITE MATCHES "://")
  set(AMPDESK_MAKER_URL "${AMPDESK_MAKER_SITE}/psu")
else()
  set(AMPDESK_MAKER_URL "https://${AMPDESK_MAKER_SITE}/psu")
endif()

configure_file(${AMPDESK_RESOURCE_SOURCES}/ampdesk.desktop.in
  ${AMPDESK_GENERATED_RESOURCES}/${AMPDESK_APP_ID}.desktop @ONLY)
configure_file(${AMPDESK_RESOURCE_SOURCES}/ampdesk.metainfo.xml.in
  ${AMPDESK_GENERATED_RESOURCES}/${AMPDESK_APP_ID}.metainfo.xml @ONLY)

install(TARGETS ampdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${AMPDESK_GENERATED_RESOURCES}/${AMPDESK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${AMPDESK_GENERATED_RESOURCES}/${AMPDESK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${AMPDESK_ICON_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
