# The session's tables and its work: the bounds' words from the options'
# numbers, the blocks in the table's order, a measurement through its
# source; and the command's parser and help on a table with a row added.
add_layer_gtest(session_test)
add_layer_gtest(option_table_test)
target_sources(option_table_test PRIVATE ${PROJECT_SOURCE_DIR}/command/options.cpp
  ${PROJECT_SOURCE_DIR}/command/console.cpp)
