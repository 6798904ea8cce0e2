# The layer picture of docs/contributing.md (between its layer markers) must be the one the
# configuration wrote: cmake -DDOC=<page> -DLAYERS=<layers.txt> -P layers_doc.cmake
file(READ "${DOC}" doc)
file(READ "${LAYERS}" layers)
set(opening "<!-- layers: begin -->\n```\n")
string(FIND "${doc}" "${opening}" begin)
string(FIND "${doc}" "```\n<!-- layers: end -->" end)
if(begin EQUAL -1 OR end EQUAL -1)
  message(FATAL_ERROR "${DOC} has no layer picture between its markers")
endif()
string(LENGTH "${opening}" opening_length)
math(EXPR begin "${begin} + ${opening_length}")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${doc}" ${begin} ${length} picture)
if(NOT picture STREQUAL layers)
  message(FATAL_ERROR "The layer picture of ${DOC} is not the graph's; the graph is now:\n"
                      "${layers}(copy ${LAYERS} between the markers)")
endif()
