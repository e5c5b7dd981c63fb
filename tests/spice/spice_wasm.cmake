# The page's build of the netlist's probe, run by Node, byte for byte the
# host's.
add_circuit_probe(spice_probe vantrel_session)
add_probe_test(spice_netlist_in_node spice_probe spice_test.py --bytes-only)
