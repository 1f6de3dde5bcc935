# Resources compiled into ampdesk_core. Included from src/CMakeLists.txt, so
# that the generated files are known in the directory of the library.

# The version block: a host program writes it in the VS_VERSIONINFO layout
# from the project's version and AMPDESK_* texts.
add_executable(mkversionblock ${PROJECT_SOURCE_DIR}/cmake/mkversionblock/mkversionblock.cpp)
ampdesk_warnings(mkversionblock)

include(${PROJECT_SOURCE_DIR}/cmake/FileVersion.cmake)
ampdesk_file_version(AMPDESK_FILE_VERSION)

set(AMPDESK_GENERATED_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/resources)
set(AMPDESK_RESOURCE_SOURCES ${PROJECT_SOURCE_DIR}/resources)

# Written only when a value changes, so the block is rebuilt only then.
configure_file(${AMPDESK_RESOURCE_SOURCES}/versionblock.txt.in
  ${AMPDESK_GENERATED_RESOURCES}/versionblock.txt @ONLY)
add_custom_command(
  OUTPUT ${AMPDESK_GENERATED_RESOURCES}/versionblock.bin
  COMMAND mkversionblock ${AMPDESK_GENERATED_RESOURCES}/versionblock.txt
          ${AMPDESK_GENERATED_RESOURCES}/versionblock.bin
  DEPENDS mkversionblock ${AMPDESK_GENERATED_RESOURCES}/versionblock.txt
  COMMENT "Writing the version block"
  VERBATIM)

# The picture shown at start and the application icon: drawn by host
# programs, so that no binary lives in the sources.
add_library(ampdesk_drawing STATIC ${PROJECT_SOURCE_DIR}/cmake/drawing/supplyparts.cpp)
target_include_directories(ampdesk_drawing PUBLIC ${PROJECT_SOURCE_DIR}/cmake/drawing)
target_link_libraries(ampdesk_drawing PUBLIC Qt5::Gui)
ampdesk_warnings(ampdesk_drawing)

add_executable(mkzobrazok ${PROJECT_SOURCE_DIR}/cmake/mkzobrazok/mkzobrazok.cpp)
target_link_libraries(mkzobrazok PRIVATE ampdesk_drawing)
ampdesk_warnings(mkzobrazok)
add_custom_command(
  OUTPUT ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
  COMMAND mkzobrazok ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
  DEPENDS mkzobrazok
  COMMENT "Drawing the start picture"
  VERBATIM)

# The icon in the sizes desktops use, laid out as in the icon theme, so that
# the same files are embedded for the window and installed for the desktop.
include(${PROJECT_SOURCE_DIR}/cmake/AppId.cmake)
ampdesk_app_id(AMPDESK_APP_ID "${AMPDESK_MAKER_SITE}")
set(AMPDESK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(AMPDESK_ICON_THEME ${AMPDESK_GENERATED_RESOURCES}/icons/hicolor)
add_executable(mkicon ${PROJECT_SOURCE_DIR}/cmake/mkicon/mkicon.cpp)
target_link_libraries(mkicon PRIVATE ampdesk_drawing)
ampdesk_warnings(mkicon)
set(AMPDESK_ICON_FILES "")
set(AMPDESK_ICON_QRC_ENTRIES "")
foreach(size ${AMPDESK_ICON_SIZES})
  set(icon ${AMPDESK_ICON_THEME}/${size}x${size}/apps/${AMPDESK_APP_ID}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${AMPDESK_ICON_THEME}/${size}x${size}/apps
    COMMAND mkicon ${size} ${icon}
    DEPENDS mkicon
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND AMPDESK_ICON_FILES ${icon})
  # The largest size is for software centres, not for a window.
  if(size LESS_EQUAL 256)
    string(APPEND AMPDESK_ICON_QRC_ENTRIES
      "  <file alias=\"icons/${size}.png\">${icon}</file>\n")
  endif()
endforeach()

configure_file(${AMPDESK_RESOURCE_SOURCES}/ampdesk.qrc
  ${AMPDESK_GENERATED_RESOURCES}/ampdesk.qrc @ONLY)
target_sources(ampdesk_core PRIVATE
  ${AMPDESK_GENERATED_RESOURCES}/ampdesk.qrc
  ${AMPDESK_GENERATED_RESOURCES}/versionblock.bin
  ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
  ${AMPDESK_ICON_FILES}
)
