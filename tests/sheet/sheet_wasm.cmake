# The page's build of the build sheet's probe, run by Node, byte for byte
# the host's.
add_circuit_probe(sheet_probe vantrel_session)
add_probe_test(build_sheet_in_node sheet_probe sheet_test.py --bytes-only)
