# Test programs compile at -O1: a build on a small machine spends most of its time on them, and
# the code they test lives in the libraries, which keep the Release flags (and -ffp-contract=off
# with every other flag of the project). A later -O wins over the build type's.
set(kavla_test_options -O1)
set(kavla_test_definitions
  KAVLA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
  KAVLA_BENCH_DIR="${PROJECT_SOURCE_DIR}/../shared/bench")

# GoogleTest and the standard headers every test reads, precompiled once and shared by every test
# compiled with the same flags; the widget tests share a second one that adds the Qt Widgets
# headers they read (about three of the five seconds a widget test takes to compile). Qt's test
# header stays out: the macros it reads name each test's own folder.
set(kavla_test_pch_headers
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <filesystem> <functional> <limits> <map> <memory>
  <optional> <string> <string_view> <tuple> <utility> <vector>)
set(kavla_widget_test_pch_headers
  ${kavla_test_pch_headers} <QApplication> <QCheckBox> <QComboBox> <QGroupBox> <QLabel> <QLineEdit>
  <QPushButton> <QTimer> <QWidget>)

function(kavla_test_pch name)
  if(TARGET ${name})
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest ${ARGN})
  target_compile_options(${name} PRIVATE ${kavla_test_options})
  target_compile_definitions(${name} PRIVATE ${kavla_test_definitions})
  target_precompile_headers(${name} PRIVATE ${${name}_headers})
endfunction()

# kavla_add_test(<name> <source> LIBS <lib>...): one GoogleTest executable, registered with CTest.
# Widget tests set QT_QPA_PLATFORM=offscreen in their own main; the environment here only backs that up.
# Fixtures are found through KAVLA_TEST_DATA_DIR (tests/data) and KAVLA_BENCH_DIR (../shared/bench).
function(kavla_add_test name source)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
    kavla_test_pch(kavla_widget_test_pch Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM kavla_widget_test_pch)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    kavla_test_pch(kavla_test_pch)
    target_precompile_headers(${name} REUSE_FROM kavla_test_pch)
  endif()
  target_compile_options(${name} PRIVATE ${kavla_test_options})
  target_compile_definitions(${name} PRIVATE ${kavla_test_definitions})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kavla_add_bench(<name> <source> LIBS <lib>...): one Google Benchmark executable; built always, run by hand.
function(kavla_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
