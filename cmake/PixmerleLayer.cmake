# pixmerle_add_layer(<target> LIBS <deps...>)
# One static library per layer, made of every .cpp of its folder; headers are included
# as "<layer>/<name>.h" from src/.
function(pixmerle_add_layer target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()
