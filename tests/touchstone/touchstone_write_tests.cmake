# The Touchstone writer: its exact bytes, then the probe's whole file read
# back by scikit-rf.
add_layer_gtest(touchstone_write_test)

# The probe builds a diplexer through the network model and writes both
# files, as the command does; the plot's tests use it too.
add_circuit_probe(writers_probe ${VANTREL_TEST_LIBRARY})
add_probe_test(touchstone_write_read_back writers_probe touchstone_write_test.py)
