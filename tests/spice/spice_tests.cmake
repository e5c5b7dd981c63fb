# The SPICE netlist: the probe writes it as the command will, ngspice runs
# it, and its |S21| and |S11| are held to the command's own .s2p of the
# same circuit, read by scikit-rf.
if(WIN32)
  set(SPICE_LIBRARY vantrel_spice)
else()
  set(SPICE_LIBRARY vantrel_spice_checked)
endif()
add_executable(spice_probe ${CMAKE_CURRENT_LIST_DIR}/spice_probe.cpp)
target_link_libraries(spice_probe PRIVATE ${SPICE_LIBRARY} ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(spice_probe PRIVATE ${TEST_LINK_OPTIONS})
endif()

set(SPICE_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/spice_probe
    CACHE FILEPATH "The host build's spice_probe, which the other builds' must match")
if(WIN32)
  set(SPICE_OTHER --other ${SPICE_HOST_PROBE})
endif()
add_test(NAME spice_netlist_in_ngspice
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/spice_test.py $<TARGET_FILE:spice_probe>
          --parts $<TARGET_FILE:vantrel-parts> ${SPICE_OTHER})
set_tests_properties(spice_netlist_in_ngspice PROPERTIES TIMEOUT 300)
