# The plot: its geometry, ticks and escaping held to figures worked out by
# hand, then the probe's files checked by xmllint and read back.
add_executable(plot_test ${CMAKE_CURRENT_SOURCE_DIR}/rf/plot_test.cpp)
target_link_libraries(plot_test PRIVATE ${VANTREL_TEST_LIBRARY} GTest::gtest_main)
if(WIN32)
  target_link_options(plot_test PRIVATE ${TEST_LINK_OPTIONS})
  gtest_discover_tests(plot_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
else()
  gtest_discover_tests(plot_test DISCOVERY_MODE PRE_TEST)
endif()
