add_executable(core_test calc/core_test.cpp)
target_link_libraries(core_test PRIVATE vantrel_core_checked GTest::gtest_main)
gtest_discover_tests(core_test DISCOVERY_MODE PRE_TEST)

add_executable(parts_test design/parts_test.cpp)
target_link_libraries(parts_test PRIVATE vantrel_session_checked GTest::gtest_main)
gtest_discover_tests(parts_test DISCOVERY_MODE PRE_TEST)

add_executable(sweep calc/sweep.cpp)
target_link_libraries(sweep PRIVATE vantrel_core_checked)
add_test(NAME sweep COMMAND sweep ${SWEEP_DIGEST})

# The whole calculation against an independent chain, for every decimal
# entry of up to nine characters: the plain optimised core, on all cores.
add_executable(exhaustive_oracle calc/exhaustive_oracle.cpp)
target_link_libraries(exhaustive_oracle PRIVATE vantrel_core pthread)
target_compile_options(exhaustive_oracle PRIVATE -O2)
add_test(NAME exhaustive_oracle COMMAND exhaustive_oracle)
set_tests_properties(exhaustive_oracle PROPERTIES TIMEOUT 3000)

add_executable(fuzz_calculation calc/fuzz_calculation.cpp)
target_link_libraries(fuzz_calculation PRIVATE vantrel_core_fuzzed)
target_compile_options(fuzz_calculation PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_calculation PRIVATE -fsanitize=fuzzer)
add_test(NAME fuzz_calculation COMMAND fuzz_calculation -runs=300000 -max_len=12 -seed=1
                                 -dict=${CMAKE_CURRENT_SOURCE_DIR}/calc/fuzz_calculation.dict)

add_executable(fuzz_parts_arguments command/fuzz_arguments.cpp)
target_link_libraries(fuzz_parts_arguments PRIVATE vantrel_session_fuzzed)
target_compile_options(fuzz_parts_arguments PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_parts_arguments PRIVATE -fsanitize=fuzzer)
add_test(NAME fuzz_parts_arguments COMMAND fuzz_parts_arguments -runs=200000 -max_len=40 -seed=1)

# The command itself, with figures from an independent account.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME parts_command
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/command/cli_test.py $<TARGET_FILE:vantrel-parts>
          --sweep $<TARGET_FILE:sweep>)
# Its command line, standard input and files, read back with Debian's
# scikit-rf (found here too: this file is read before the rf tests').
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME parts_options
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/command/options_test.py $<TARGET_FILE:vantrel-parts>)
# --vna against the simulated device on a pseudo-terminal: the saved sweep
# read back, the faults, --watch and the builder.
add_test(NAME parts_vna
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/command/vna_command_test.py $<TARGET_FILE:vantrel-parts>)
set_tests_properties(parts_vna PROPERTIES TIMEOUT 300)

find_package(benchmark REQUIRED)
add_executable(bench_calculation benchmarks/bench_calculation.cpp)
target_link_libraries(bench_calculation PRIVATE vantrel_session benchmark::benchmark)
target_compile_options(bench_calculation PRIVATE -O2)

# The committed pictures must be what the drawing program draws.
add_test(NAME images_are_current
  COMMAND ${CMAKE_COMMAND} -DDRAW=$<TARGET_FILE:draw_images> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/drawn
          -DRES=${PROJECT_SOURCE_DIR}/res -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_images.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/layers_tests.cmake)
