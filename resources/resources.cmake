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

# The picture shown at start: drawn by a host program, so that no binary
# lives in the sources.
add_executable(mkzobrazok ${PROJECT_SOURCE_DIR}/cmake/mkzobrazok/mkzobrazok.cpp)
target_link_libraries(mkzobrazok PRIVATE Qt5::Gui)
ampdesk_warnings(mkzobrazok)
add_custom_command(
  OUTPUT ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
  COMMAND mkzobrazok ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
  DEPENDS mkzobrazok
  COMMENT "Drawing the start picture"
  VERBATIM)

configure_file(${AMPDESK_RESOURCE_SOURCES}/ampdesk.qrc
  ${AMPDESK_GENERATED_RESOURCES}/ampdesk.qrc @ONLY)
target_sources(ampdesk_core PRIVATE
  ${AMPDESK_GENERATED_RESOURCES}/ampdesk.qrc
  ${AMPDESK_GENERATED_RESOURCES}/versionblock.bin
  ${AMPDESK_GENERATED_RESOURCES}/zobrazok.png
)
