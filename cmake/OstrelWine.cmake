# ostrel_wine_test(name SOURCES ... LIBS ... [TIMEOUT s]): a GoogleTest program for Windows. The
# cross tree (OSTREL_CROSS) builds it; the native tree runs that build under Wine with the label
# `wine`, from the cross tree named by OSTREL_WIN_DIR (the Makefile's `win-build`).
set(OSTREL_WIN_DIR "" CACHE PATH "Cross build tree whose Windows test programs run under Wine")
set(OSTREL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)

function(ostrel_wine_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(OSTREL_CROSS)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    ostrel_warnings(${name})
  elseif(OSTREL_WIN_DIR AND OSTREL_BUILD_TESTS AND NOT OSTREL_FUZZ)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 300)
    endif()
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    add_test(NAME ${name}_wine
      COMMAND ${OSTREL_WINE_RUN} run ${CMAKE_BINARY_DIR}/wine-prefix.path ${OSTREL_WIN_DIR}/${rel}/${name}.exe)
    # One prefix per run, made by the setup test (tests/windows); Wine tests run one at a time
    # so that each one's wineserver ends together with its virtual display.
    set_tests_properties(${name}_wine PROPERTIES LABELS wine TIMEOUT ${ARG_TIMEOUT}
      FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine_prefix)
  endif()
endfunction()

# The prefix fixture of the native tree's Wine tests: made once per test run, removed at its end.
function(ostrel_wine_prefix_fixture)
  if(OSTREL_CROSS OR NOT OSTREL_WIN_DIR OR NOT OSTREL_BUILD_TESTS OR OSTREL_FUZZ)
    return()
  endif()
  set(state ${CMAKE_BINARY_DIR}/wine-prefix.path)
  add_test(NAME wine_prefix_setup COMMAND ${OSTREL_WINE_RUN} setup ${state})
  add_test(NAME wine_prefix_cleanup COMMAND ${OSTREL_WINE_RUN} cleanup ${state})
  set_tests_properties(wine_prefix_setup PROPERTIES LABELS wine TIMEOUT 600
    FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine_prefix)
  set_tests_properties(wine_prefix_cleanup PROPERTIES LABELS wine TIMEOUT 120
    FIXTURES_CLEANUP wine_prefix RESOURCE_LOCK wine_prefix)
endfunction()
