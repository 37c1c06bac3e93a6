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
  endif()
  target_compile_definitions(${name} PRIVATE
    KAVLA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KAVLA_BENCH_DIR="${PROJECT_SOURCE_DIR}/../shared/bench")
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
