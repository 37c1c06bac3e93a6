# kavla_add_test(<name> <source> LIBS <lib>...): one GoogleTest executable, registered with CTest.
# Widget tests set QT_QPA_PLATFORM=offscreen in their own main; the environment here only backs that up.
function(kavla_add_test name source)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAVLA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;KAVLA_BENCH_DATA=${PROJECT_SOURCE_DIR}/../shared/bench"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kavla_add_bench(<name> <source> LIBS <lib>...): one Google Benchmark executable; built always, run by hand.
function(kavla_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
