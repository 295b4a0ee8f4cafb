# pixmerle_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are discovered when ctest runs, on Qt's
# offscreen platform so GUI tests need no display.
include(GoogleTest)
set(PIXMERLE_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
function(pixmerle_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE PIXMERLE_FIXTURES_DIR="${PIXMERLE_FIXTURES_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# pixmerle_add_layer_tests(<layer> LIBS <targets...>)
# Every <name>_test.cpp of the calling folder becomes its own executable <layer>_<name>,
# so one module's tests build and fail on their own.
function(pixmerle_add_layer_tests layer)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(test ${tests})
    get_filename_component(name "${test}" NAME_WE)
    string(REGEX REPLACE "_test$" "" name "${name}")
    pixmerle_add_test(${layer}_${name} SOURCES "${test}" LIBS ${ARG_LIBS})
  endforeach()
endfunction()
