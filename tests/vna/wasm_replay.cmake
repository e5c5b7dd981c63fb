# The VNA session built for the page's target, in Node: it must do and
# print, byte for byte, what the host's probe did against the simulator,
# played back to it from the probe's transcripts.
add_executable(vna_replay ${CMAKE_CURRENT_LIST_DIR}/vna_replay.cpp ${CMAKE_CURRENT_LIST_DIR}/vna_driver.cpp)
target_link_libraries(vna_replay PRIVATE vantrel_vna)
target_include_directories(vna_replay PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(vna_replay PROPERTIES SUFFIX .wasm)
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(VNA_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/vna_probe
    CACHE FILEPATH "The host build's VNA probe, whose transcripts the WebAssembly session replays")
add_test(NAME vna_replay_in_node
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/vna_replay_test.py $<TARGET_FILE:vna_replay> ${VNA_HOST_PROBE})
set_tests_properties(vna_replay_in_node PROPERTIES TIMEOUT 300)
