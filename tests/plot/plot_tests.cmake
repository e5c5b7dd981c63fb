# The plot: its geometry, ticks and escaping held to figures worked out by
# hand, then the probe's files checked by xmllint and read back.
add_layer_gtest(plot_test)

# writers_probe is made in touchstone_write_tests.cmake.
find_program(XMLLINT xmllint REQUIRED)
add_probe_test(plot_read_back writers_probe plot_test.py --command $<TARGET_FILE:vantrel-parts>)
