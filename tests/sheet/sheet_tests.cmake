# The build sheet: what its parts take, held to an independent nodal
# analysis, and the sheet itself printed by Chromium on one page with
# every figure of the report's parts block on it.
add_circuit_probe(sheet_probe ${VANTREL_TEST_LIBRARY})
add_probe_test(build_sheet_printed sheet_probe sheet_test.py --parts $<TARGET_FILE:vantrel-parts>)
