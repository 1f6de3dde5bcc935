# ampdesk_file_version(<var>): the project's VERSION as the four numbers
# "major.minor.release.build" of the version block, missing ones as 0.
function(ampdesk_file_version var)
  set(numbers "")
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "." text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
