# The response's searches against brute force over the same model: the
# worst return loss to the bit over every sweep point, the peak and the
# band's edges, across the band, the resistors and the Qs, on both builds.
add_executable(response_test ${CMAKE_CURRENT_SOURCE_DIR}/rf/response_test.cpp)
target_link_libraries(response_test PRIVATE ${VANTREL_TEST_LIBRARY} GTest::gtest_main)
if(WIN32)
  target_link_options(response_test PRIVATE ${TEST_LINK_OPTIONS})
  gtest_discover_tests(response_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
else()
  gtest_discover_tests(response_test DISCOVERY_MODE PRE_TEST)
endif()
