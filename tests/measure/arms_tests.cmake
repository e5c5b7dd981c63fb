# The measured arms: points from the test's own model of the circuit,
# noiseless and noisy, full, forward-only and one-port, analysed through
# a probe on both builds; under Wine also byte for byte against the
# host's probe.
add_executable(arms_probe ${CMAKE_CURRENT_SOURCE_DIR}/measure/arms_probe.cpp)
target_link_libraries(arms_probe PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(arms_probe PRIVATE ${TEST_LINK_OPTIONS})
  set(ARMS_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/arms_probe
      CACHE FILEPATH "The host build's arms probe, whose output the 32-bit one must match")
  set(ARMS_TEST_ARGUMENTS --other ${ARMS_HOST_PROBE})
endif()
add_test(NAME measured_arms
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/arms_test.py $<TARGET_FILE:arms_probe> ${ARMS_TEST_ARGUMENTS})
set_tests_properties(measured_arms PROPERTIES TIMEOUT 900)

# The de-embedding and the fit against the program's own circuit model.
add_layer_gtest(arms_network_test)
