# Shared settings of the project's own targets: warnings are errors in our code.
function(ostrel_warnings target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# ostrel_library(name SOURCES ... [QT] [LIBS ...]): one static library of a subsystem folder.
function(ostrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  ostrel_warnings(${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/OstrelWine.cmake)

# ostrel_gtest(name [QT_MAIN] [WINE] LABEL label SOURCES ... LIBS ...): a GoogleTest program
# registered with CTest. QT_MAIN runs the tests inside a QApplication on the offscreen platform.
# WINE also builds it for Windows and runs it under Wine (ostrel_wine_test); the cross tree
# builds only such tests.
function(ostrel_gtest name)
  cmake_parse_arguments(ARG "QT_MAIN;WINE" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_WINE)
    ostrel_wine_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  endif()
  if(OSTREL_CROSS)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT_MAIN)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  ostrel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
  ostrel_sanitizer_environment(${name})
endfunction()

# In a sanitized tree: the sanitizer's options for a test, so that the first report fails it.
function(ostrel_sanitizer_environment test)
  if(OSTREL_SANITIZE MATCHES "thread")
    set_property(TEST ${test} APPEND PROPERTY
      ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1")
  endif()
  if(OSTREL_SANITIZE MATCHES "undefined")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1")
  endif()
endfunction()
