# The circuit model and its response figures: the probe's S-parameters
# and figures held to two analyses of the test's own (exact rational
# nodal analysis and scikit-rf's Circuit), on both builds; under Wine
# also byte for byte against the host's probe.
add_executable(network_probe ${CMAKE_CURRENT_SOURCE_DIR}/circuit/network_probe.cpp)
target_link_libraries(network_probe PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(network_probe PRIVATE ${TEST_LINK_OPTIONS})
  set(NETWORK_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/network_probe
      CACHE FILEPATH "The host build's network probe, whose texts the 32-bit one must match")
  set(NETWORK_TEST_ARGUMENTS --host-probe ${NETWORK_HOST_PROBE})
endif()
add_test(NAME network_response
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/circuit/network_test.py $<TARGET_FILE:network_probe>
          ${NETWORK_TEST_ARGUMENTS})
set_tests_properties(network_response PROPERTIES TIMEOUT 900)
