# The plot: its geometry, ticks and escaping held to figures worked out by
# hand, then the probe's files checked by xmllint and read back.
add_layer_gtest(plot_test)

# writers_probe is made in touchstone_write_tests.cmake; the Windows build's
# must match the host build's byte for byte. The files are included in
# name order, so this one sets the host probe's path for itself.
set(WRITERS_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/writers_probe
    CACHE FILEPATH "The host build's writers_probe, which the Windows build's must match")
if(WIN32)
  set(WRITERS_OTHER --other ${WRITERS_HOST_PROBE})
endif()
find_program(XMLLINT xmllint REQUIRED)
add_test(NAME plot_read_back
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/plot/plot_test.py $<TARGET_FILE:writers_probe> ${WRITERS_OTHER}
    --command $<TARGET_FILE:vantrel-parts>)
set_tests_properties(plot_read_back PROPERTIES TIMEOUT 300)
