add_executable(core_test core_test.cpp)
target_link_libraries(core_test PRIVATE vantrel_core_checked GTest::gtest_main)
gtest_discover_tests(core_test DISCOVERY_MODE PRE_TEST)

add_executable(sweep sweep.cpp)
target_link_libraries(sweep PRIVATE vantrel_core_checked)
add_test(NAME sweep COMMAND sweep ${SWEEP_DIGEST})

add_executable(fuzz_calculation fuzz_calculation.cpp)
target_link_libraries(fuzz_calculation PRIVATE vantrel_core_checked)
target_compile_options(fuzz_calculation PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_calculation PRIVATE -fsanitize=fuzzer)
add_test(NAME fuzz_calculation COMMAND fuzz_calculation -runs=300000 -max_len=12 -seed=1)

find_package(benchmark REQUIRED)
add_executable(bench_calculation bench/bench_calculation.cpp)
target_link_libraries(bench_calculation PRIVATE vantrel_core benchmark::benchmark)
target_compile_options(bench_calculation PRIVATE -O2)

# The committed pictures must be what the drawing program draws.
add_test(NAME images_are_current
  COMMAND ${CMAKE_COMMAND} -DDRAW=$<TARGET_FILE:draw_images> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/drawn
          -DRES=${PROJECT_SOURCE_DIR}/res -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_images.cmake)
