# Fills INPUT's type lists from FILE_TYPES (file_type_lists' output) into OUTPUT, in the
# form each file writes them: a desktop entry's "a;b;", the metainfo's <mediatype>
# lines and a Python tuple's items.
include("${FILE_TYPES}")
set(PIXMERLE_DESKTOP_MIME_TYPES "")
set(PIXMERLE_METAINFO_MIME_TYPES "")
set(PIXMERLE_PYTHON_MIME_TYPES "")
foreach(type IN LISTS PIXMERLE_MIME_TYPES)
  string(APPEND PIXMERLE_DESKTOP_MIME_TYPES "${type};")
  string(APPEND PIXMERLE_METAINFO_MIME_TYPES "    <mediatype>${type}</mediatype>\n")
  string(APPEND PIXMERLE_PYTHON_MIME_TYPES "\"${type}\", ")
endforeach()
string(STRIP "${PIXMERLE_METAINFO_MIME_TYPES}" PIXMERLE_METAINFO_MIME_TYPES)
set(PIXMERLE_METAINFO_MIME_TYPES "    ${PIXMERLE_METAINFO_MIME_TYPES}")
string(STRIP "${PIXMERLE_PYTHON_MIME_TYPES}" PIXMERLE_PYTHON_MIME_TYPES)
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
