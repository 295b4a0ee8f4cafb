# pixmerle_add_test(<name> [GUI] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are discovered when ctest runs, on Qt's
# offscreen platform so GUI tests need no display. GUI tests get a main() that creates
# the QApplication first (tests/support/gui_test_main.cpp).
include(GoogleTest)
set(PIXMERLE_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
function(pixmerle_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp")
  if(ARG_GUI)
    set(main pixmerle_gui_test_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${name} PRIVATE PIXMERLE_FIXTURES_DIR="${PIXMERLE_FIXTURES_DIR}"
                                              PIXMERLE_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # The tests expect the program's own (Chinese) texts, so the locale of whoever runs them
    # must not choose English (tests of the English texts set it themselves).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=;LC_MESSAGES=;LANGUAGE=")
endfunction()

# pixmerle_add_layer_tests(<layer> [GUI] LIBS <targets...>)
# Every <name>_test.cpp of the calling folder and its subfolders becomes its own executable <layer>_<name>,
# so one module's tests build and fail on their own.
function(pixmerle_add_layer_tests layer)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  set(gui "")
  if(ARG_GUI)
    set(gui GUI)
  endif()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(test ${tests})
    get_filename_component(name "${test}" NAME_WE)
    string(REGEX REPLACE "_test$" "" name "${name}")
    pixmerle_add_test(${layer}_${name} ${gui} SOURCES "${test}" LIBS ${ARG_LIBS})
  endforeach()
endfunction()
