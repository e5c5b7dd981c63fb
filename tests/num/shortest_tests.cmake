# The shortest number text: texts against a table, digits against
# std::to_chars on the hard cases and, on the host, notation against Node
# and the powers-of-ten tables against exact arithmetic; then the sweep of
# random doubles against std::to_chars, on the plain optimised library.
add_executable(shortest_test ${CMAKE_CURRENT_SOURCE_DIR}/num/shortest_test.cpp)
target_link_libraries(shortest_test PRIVATE ${VANTREL_TEST_LIBRARY} GTest::gtest_main)
add_executable(shortest_sweep ${CMAKE_CURRENT_SOURCE_DIR}/num/shortest_sweep.cpp)
target_link_libraries(shortest_sweep PRIVATE vantrel_session GTest::gtest_main)
if(WIN32)
  target_link_options(shortest_test PRIVATE ${TEST_LINK_OPTIONS})
  target_link_options(shortest_sweep PRIVATE ${TEST_LINK_OPTIONS})
  gtest_discover_tests(shortest_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(shortest_sweep DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
else()
  find_program(NODE_PROGRAM NAMES node nodejs REQUIRED)
  target_compile_definitions(shortest_test PRIVATE NODE_PROGRAM="${NODE_PROGRAM}")
  gtest_discover_tests(shortest_test DISCOVERY_MODE PRE_TEST)
  gtest_discover_tests(shortest_sweep DISCOVERY_MODE PRE_TEST)
  add_test(NAME shortest_tables
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/num/shortest_tables_test.py ${PROJECT_SOURCE_DIR}/num/shortest.cpp)
endif()
