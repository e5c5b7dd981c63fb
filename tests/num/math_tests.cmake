# The elementary functions: exact values and the ends of their ranges on
# both builds, the accuracy over millions of arguments against glibc's
# long double functions on the host (on the plain optimised library), and
# one digest of their bits that every target must print.
include(${CMAKE_CURRENT_SOURCE_DIR}/num/math_digest.cmake)
add_executable(math_test ${CMAKE_CURRENT_SOURCE_DIR}/num/math_test.cpp)
target_link_libraries(math_test PRIVATE ${VANTREL_TEST_LIBRARY} GTest::gtest_main)
add_executable(math_digest ${CMAKE_CURRENT_SOURCE_DIR}/num/math_digest.cpp)
target_link_libraries(math_digest PRIVATE ${VANTREL_TEST_LIBRARY})
add_test(NAME math_digest COMMAND math_digest ${MATH_DIGEST})
if(WIN32)
  target_link_options(math_test PRIVATE ${TEST_LINK_OPTIONS})
  target_link_options(math_digest PRIVATE ${TEST_LINK_OPTIONS})
  gtest_discover_tests(math_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
else()
  gtest_discover_tests(math_test DISCOVERY_MODE PRE_TEST)
  add_executable(math_accuracy ${CMAKE_CURRENT_SOURCE_DIR}/num/math_accuracy.cpp)
  target_link_libraries(math_accuracy PRIVATE vantrel_session GTest::gtest_main)
  gtest_discover_tests(math_accuracy DISCOVERY_MODE PRE_TEST)
endif()
