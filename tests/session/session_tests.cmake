# The session's tables and its work: the bounds' words from the options'
# numbers, the blocks in the table's order, a measurement through its
# source; and the command's parser and help on a table with a row added.
add_layer_gtest(session_test)
add_layer_gtest(option_table_test)
target_sources(option_table_test PRIVATE ${PROJECT_SOURCE_DIR}/command/options.cpp
  ${PROJECT_SOURCE_DIR}/command/console.cpp)
# A measured trace reduced to what the plot's columns show, and the
# command's plot of 100,001 points read back, each point within its pixel.
add_layer_gtest(trace_test)
add_test(NAME measured_traces_read_back
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/trace_plot_test.py $<TARGET_FILE:vantrel-parts>)
set_tests_properties(measured_traces_read_back PROPERTIES TIMEOUT 300)
