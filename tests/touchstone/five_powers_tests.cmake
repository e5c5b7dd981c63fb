# The page's powers of five against fast_float's own table, and the reader's
# numbers over many texts, on every build, to one digest (the page's in
# cmake/web.cmake).
add_layer_gtest(five_powers_test)
include(${CMAKE_CURRENT_SOURCE_DIR}/touchstone/number_digest.cmake)
add_executable(number_digest ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/number_digest.cpp)
target_link_libraries(number_digest PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(number_digest PRIVATE ${TEST_LINK_OPTIONS})
endif()
add_test(NAME number_digest COMMAND number_digest ${NUMBER_DIGEST})
