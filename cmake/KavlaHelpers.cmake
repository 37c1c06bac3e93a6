# Test programs compile at -O1: a build on a small machine spends most of its time on them, and
# the code they test lives in the libraries, which keep the Release flags (and -ffp-contract=off
# with every other flag of the project). A later -O wins over the build type's.
set(kavla_test_options -O1)
set(kavla_test_definitions
  KAVLA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
  KAVLA_BENCH_DIR="${PROJECT_SOURCE_DIR}/../shared/bench")

# GoogleTest and the standard headers every test reads, precompiled once and shared by every test
# compiled with the same flags (the widget tests add Qt's and compile without it).
function(kavla_test_pch)
  if(TARGET kavla_test_pch)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/kavla_test_pch.cpp "")
  add_library(kavla_test_pch OBJECT ${CMAKE_BINARY_DIR}/kavla_test_pch.cpp)
  target_link_libraries(kavla_test_pch PRIVATE GTest::gtest)
  target_compile_options(kavla_test_pch PRIVATE ${kavla_test_options})
  target_compile_definitions(kavla_test_pch PRIVATE ${kavla_test_definitions})
  target_precompile_headers(kavla_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <filesystem> <functional> <limits> <map> <memory>
    <optional> <string> <string_view> <tuple> <utility> <vector>)
endfunction()

# kavla_add_test(<name> <source> LIBS <lib>...): one GoogleTest executable, registered with CTest.
# Widget tests set QT_QPA_PLATFORM=offscreen in their own main; the environment here only backs that up.
# Fixtures are found through KAVLA_TEST_DATA_DIR (tests/data) and KAVLA_BENCH_DIR (../shared/bench).
function(kavla_add_test name source)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    kavla_test_pch()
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
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
