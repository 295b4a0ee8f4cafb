# pixmerle_add_layer(<target> [USES <layer targets...>] [LIBS <third-party targets...>])
# One static library per layer, made of every .cpp of its folder and its subfolders. Headers are included as
# "<layer>/<name>.h" or "<layer>/<subfolder>/<name>.h"; a layer's headers are visible only to itself and to the targets that
# link it (directly or through a layer that uses it), so a wrong-way include fails to
# compile. Each layer's folder is reached through its own include root in the build tree,
# a folder that holds nothing but a link named after the layer.
function(pixmerle_add_layer target)
  cmake_parse_arguments(ARG "" "" "USES;LIBS" ${ARGN})
  get_filename_component(layer "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  # A subfolder with a CMakeLists.txt of its own is a target of its own.
  file(GLOB_RECURSE own_lists "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list ${own_lists})
    get_filename_component(own_folder "${list}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_folder}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  pixmerle_expose_layer_headers(${target} ${layer})
  target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_LIBS})
endfunction()

# Gives <target> the include root that holds only src/<layer>.
function(pixmerle_expose_layer_headers target layer)
  set(root "${PROJECT_BINARY_DIR}/layer-headers/${layer}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${layer}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${layer}" "${root}/${layer}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
