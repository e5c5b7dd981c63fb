# The Touchstone reader: files made by scikit-rf and by the test itself,
# read through a small probe on both builds, every refusal with its line,
# and on the host a fuzzer over its seeds of every dialect.
add_executable(touchstone_probe ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/touchstone_probe.cpp)
target_link_libraries(touchstone_probe PRIVATE ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(touchstone_probe PRIVATE ${TEST_LINK_OPTIONS})
endif()
set(TOUCHSTONE_READ_TEST ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/touchstone_read_test.py)
if(WIN32)
  # Under Wine, and byte for byte the same as the native probe (which
  # scripts/test.sh builds first).
  set(TOUCHSTONE_OTHER_BUILD --other ${PROJECT_SOURCE_DIR}/build/host/tests/touchstone_probe)
endif()
add_test(NAME touchstone_read
  COMMAND ${DEBIAN_PYTHON} ${TOUCHSTONE_READ_TEST} $<TARGET_FILE:touchstone_probe> ${TOUCHSTONE_OTHER_BUILD})
set_tests_properties(touchstone_read PROPERTIES TIMEOUT 600)

if(NOT WIN32)
  # Peak memory is measured without the sanitizers, whose shadow memory
  # and quarantine would hide what the reader itself keeps.
  add_executable(touchstone_probe_plain ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/touchstone_probe.cpp)
  target_link_libraries(touchstone_probe_plain PRIVATE vantrel_session)
  add_test(NAME touchstone_read_large
    COMMAND ${DEBIAN_PYTHON} ${TOUCHSTONE_READ_TEST} $<TARGET_FILE:touchstone_probe_plain> --large)

  add_executable(fuzz_touchstone ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/fuzz_touchstone.cpp)
  target_link_libraries(fuzz_touchstone PRIVATE vantrel_session_fuzzed)
  target_compile_options(fuzz_touchstone PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_touchstone PRIVATE -fsanitize=fuzzer)
  # New inputs go to a corpus in the build tree; the seeds stay as
  # committed.
  set(TOUCHSTONE_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/touchstone_corpus)
  file(MAKE_DIRECTORY ${TOUCHSTONE_CORPUS})
  add_test(NAME fuzz_touchstone
    COMMAND fuzz_touchstone -runs=300000 -max_len=2048 -seed=1 -dict=${CMAKE_CURRENT_SOURCE_DIR}/touchstone/fuzz_touchstone.dict
            ${TOUCHSTONE_CORPUS} ${CMAKE_CURRENT_SOURCE_DIR}/touchstone/touchstone_seeds)
endif()

if(NOT WIN32)
  # The reader's benchmark (scripts/benchmark-rf.sh runs it, not a test): the
  # reader alone against a bare fast_float pass over the same file.
  add_executable(touchstone_floor ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/touchstone_floor.cpp)
  add_executable(touchstone_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/touchstone_read_bench.cpp)
  target_link_libraries(touchstone_read_bench PRIVATE vantrel_touchstone)
endif()
