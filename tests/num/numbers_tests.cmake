# The seeded random numbers' first outputs, fixed literals on each build
# (cmake/web.cmake runs the same program in Node), and the whole numbers'
# digits.
add_executable(random_test ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp)
target_link_libraries(random_test PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(random_test PRIVATE ${TEST_LINK_OPTIONS})
endif()
add_test(NAME random_numbers COMMAND random_test)
add_layer_gtest(decimal_test)
