# The Touchstone writer: its exact bytes, then the probe's whole file read
# back by scikit-rf.
add_layer_gtest(touchstone_write_test)

# The probe builds a diplexer through the network model and writes both
# files, as the command does; the plot's tests use it too.
add_executable(writers_probe ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/writers_probe.cpp)
target_link_libraries(writers_probe PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(writers_probe PRIVATE ${TEST_LINK_OPTIONS})
endif()

# The host build's probe, for the Windows one to match byte for byte
# (scripts/test.sh builds the host first).
set(WRITERS_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/writers_probe
    CACHE FILEPATH "The host build's writers_probe, which the Windows build's must match")
if(WIN32)
  set(WRITERS_OTHER --other ${WRITERS_HOST_PROBE})
endif()
add_test(NAME touchstone_write_read_back
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/touchstone_write_test.py $<TARGET_FILE:writers_probe>
          ${WRITERS_OTHER})
set_tests_properties(touchstone_write_read_back PROPERTIES TIMEOUT 300)
