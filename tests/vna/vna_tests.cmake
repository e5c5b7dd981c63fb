# The VNA layer: its numbers and sweeps held to fixed figures, then the
# probe of the serial port against the tests' simulated device on a
# pseudo-terminal, both families and every fault; under Wine the 32-bit
# probe on a COM port mapped to the pseudo-terminal, byte for byte as the
# host's probe. The probe and the replay share the caller's loop
# (vna_driver.cpp).
if(WIN32)
  set(VNA_SERIAL_SOURCE ${PROJECT_SOURCE_DIR}/command/serial_port_win32.cpp)
  set(VNA_TEST_LAYER vantrel_vna)
else()
  set(VNA_SERIAL_SOURCE ${PROJECT_SOURCE_DIR}/command/serial_port_posix.cpp)
  set(VNA_TEST_LAYER vantrel_vna_checked)
endif()

add_executable(vna_probe ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_probe.cpp ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_driver.cpp
               ${VNA_SERIAL_SOURCE})
target_link_libraries(vna_probe PRIVATE ${VNA_TEST_LAYER})
add_executable(vna_replay ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_replay.cpp ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_driver.cpp)
target_link_libraries(vna_replay PRIVATE ${VNA_TEST_LAYER})

add_executable(vna_core_test ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_core_test.cpp)
target_link_libraries(vna_core_test PRIVATE ${VNA_TEST_LAYER} GTest::gtest_main)
if(WIN32)
  target_link_options(vna_probe PRIVATE ${TEST_LINK_OPTIONS})
  target_link_options(vna_replay PRIVATE ${TEST_LINK_OPTIONS})
  target_link_options(vna_core_test PRIVATE ${TEST_LINK_OPTIONS})
  gtest_discover_tests(vna_core_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
else()
  gtest_discover_tests(vna_core_test DISCOVERY_MODE PRE_TEST)
endif()

# The simulator's board against scikit-rf's Circuit.
add_test(NAME vna_simulator_board
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_simulator.py --check-board)

if(WIN32)
  set(VNA_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/vna_probe
      CACHE FILEPATH "The host build's VNA probe, whose output the 32-bit one must match")
  add_test(NAME vna_protocols
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_probe_test.py $<TARGET_FILE:vna_probe>
            --other ${VNA_HOST_PROBE})
  set_tests_properties(vna_protocols PROPERTIES TIMEOUT 600)
else()
  add_test(NAME vna_protocols
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_probe_test.py $<TARGET_FILE:vna_probe>)
  set_tests_properties(vna_protocols PROPERTIES TIMEOUT 300)
  # Anything a device may send, in any pieces and silences.
  add_executable(fuzz_vna ${CMAKE_CURRENT_SOURCE_DIR}/vna/fuzz_vna.cpp)
  target_link_libraries(fuzz_vna PRIVATE vantrel_vna_fuzzed)
  target_compile_options(fuzz_vna PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_vna PRIVATE -fsanitize=fuzzer)
  # Seeded with whole sessions of each family and firmware, recorded from
  # the simulator; new inputs go to a corpus in the build tree.
  set(VNA_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/vna_corpus)
  file(MAKE_DIRECTORY ${VNA_CORPUS})
  add_test(NAME fuzz_vna COMMAND fuzz_vna -runs=200000 -max_len=4096 -seed=1
                                  -dict=${CMAKE_CURRENT_SOURCE_DIR}/vna/fuzz_vna.dict
                                  ${VNA_CORPUS} ${CMAKE_CURRENT_SOURCE_DIR}/vna/fuzz_vna_seeds)
  # The replay against the probe on the same target: what the page's
  # build of it (tests/vna/wasm_replay.cmake) must also match.
  add_test(NAME vna_replay_on_host
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/vna/vna_replay_test.py $<TARGET_FILE:vna_replay>
            $<TARGET_FILE:vna_probe>)
  set_tests_properties(vna_replay_on_host PROPERTIES TIMEOUT 300)
endif()

if(WIN32)
  find_program(VNA_OBJDUMP NAMES ${MINGW_PREFIX}-objdump REQUIRED)
  add_test(NAME vna_probe_imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VNA_OBJDUMP} -DEXE=$<TARGET_FILE:vna_probe>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/vna/check_imports.cmake)
  add_test(NAME vna_arithmetic_is_sse2
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${VNA_OBJDUMP} "-DFILES=$<TARGET_FILE:vantrel_vna>;$<TARGET_FILE:vna_probe>"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_x87.cmake)
endif()
