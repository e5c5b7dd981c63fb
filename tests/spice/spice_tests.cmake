# The SPICE netlist: the probe writes it as the command will, ngspice runs
# it, and its |S21| and |S11| are held to the command's own .s2p of the
# same circuit, read by scikit-rf.
add_circuit_probe(spice_probe ${VANTREL_TEST_LIBRARY})
add_probe_test(spice_netlist_in_ngspice spice_probe spice_test.py --parts $<TARGET_FILE:vantrel-parts>)
