# ampdesk_app_id(<variable> <site>): the application's reverse-DNS id, made
# from the maker's web site and the project's name: "www.varnell.example"
# (or "https://www.varnell.example/psu") gives "example.varnell.ampdesk".
# The desktop entry, the metadata and the icon are named after it.
function(ampdesk_app_id variable site)
  string(TOLOWER "${site}" host)
  string(REGEX REPLACE "^[a-z][a-z0-9+.-]*://" "" host "${host}")
  string(REGEX REPLACE "[/:?#].*$" "" host "${host}")
  string(REGEX REPLACE "^www\\." "" host "${host}")
  if(NOT host MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$")
    message(FATAL_ERROR "AMPDESK_MAKER_SITE \"${site}\" names no host to build the "
                        "application id from")
  endif()
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  list(APPEND labels ${PROJECT_NAME})
  # Desktop ids allow letters, digits and underscores in each part, and no
  # part may begin with a digit.
  set(parts "")
  foreach(label IN LISTS labels)
    string(REPLACE "-" "_" label "${label}")
    if(label MATCHES "^[0-9]")
      set(label "_${label}")
    endif()
    list(APPEND parts "${label}")
  endforeach()
  list(JOIN parts "." id)
  set(${variable} "${id}" PARENT_SCOPE)
endfunction()
