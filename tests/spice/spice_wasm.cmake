# The page's build of the netlist's probe, run by Node, byte for byte the
# host's (scripts/test.sh builds the host first).
add_executable(spice_probe ${CMAKE_CURRENT_LIST_DIR}/spice_probe.cpp)
target_link_libraries(spice_probe PRIVATE vantrel_spice vantrel_session)
set_target_properties(spice_probe PROPERTIES SUFFIX .wasm)
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME spice_netlist_in_node
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/spice_test.py $<TARGET_FILE:spice_probe> --bytes-only
          --other ${PROJECT_SOURCE_DIR}/build/host/tests/spice_probe)
set_tests_properties(spice_netlist_in_node PROPERTIES TIMEOUT 300)
