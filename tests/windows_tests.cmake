# Test programs are linked statically so Wine needs no toolchain DLLs.
set(TEST_LINK_OPTIONS -static)

add_executable(core_test calc/core_test.cpp)
target_link_libraries(core_test PRIVATE vantrel_core GTest::gtest_main)
target_link_options(core_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(core_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

add_executable(parts_test design/parts_test.cpp)
target_link_libraries(parts_test PRIVATE vantrel_session GTest::gtest_main)
target_link_options(parts_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(parts_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

add_executable(sweep calc/sweep.cpp)
target_link_libraries(sweep PRIVATE vantrel_core)
target_link_options(sweep PRIVATE ${TEST_LINK_OPTIONS})
add_test(NAME sweep COMMAND sweep ${SWEEP_DIGEST})

# Tests that show windows share one display, so they run one at a time.
add_executable(calculation_window_test ui/calculation_window_test.cpp ui/message_box_watch.cpp
               ${PROJECT_SOURCE_DIR}/calc/diplexer.cpp ui/calculation_window.rc)
target_link_libraries(calculation_window_test PRIVATE vantrel_core GTest::gtest_main)
target_link_options(calculation_window_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(calculation_window_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES RESOURCE_LOCK display)

# The real program, driven from outside; vantrel.exe is built first.
set(E2E_DRIVER ui/program_driver.cpp ui/schematic_resource.cpp ui/dialog_template.cpp)
add_executable(program_test ui/main_window_test.cpp ui/about_box_test.cpp ui/resources_test.cpp ${E2E_DRIVER})
target_link_libraries(program_test PRIVATE GTest::gtest_main)
target_include_directories(program_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(program_test PRIVATE version)
use_program_resources(program_test)
target_link_options(program_test PRIVATE ${TEST_LINK_OPTIONS})
add_dependencies(program_test vantrel vantrel-parts)
gtest_discover_tests(program_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES RESOURCE_LOCK display TIMEOUT 120)

add_executable(in_process_test ui/in_process_test.cpp ui/program_driver.cpp ${UI_SOURCES}
               ${PROJECT_SOURCE_DIR}/calc/diplexer.cpp ${PROJECT_SOURCE_DIR}/res/vantrel.rc)
target_link_libraries(in_process_test PRIVATE vantrel_core GTest::gtest_main)
use_program_resources(in_process_test)
target_link_options(in_process_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(in_process_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES RESOURCE_LOCK display TIMEOUT 120)

# The install into a prefix, with the launcher started for real.
add_executable(window_probe ui/window_probe.cpp)
target_include_directories(window_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(window_probe PRIVATE ${TEST_LINK_OPTIONS})
add_test(NAME install_and_launch
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_SOURCE_DIR}/build/host ${CMAKE_BINARY_DIR}
          $<TARGET_FILE:window_probe>)
set_tests_properties(install_and_launch PROPERTIES RESOURCE_LOCK display TIMEOUT 300)

# The display those tests share lives as long as they use it.
add_test(NAME display_lifetime COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display_test.sh)
set_tests_properties(display_lifetime PROPERTIES TIMEOUT 120)

add_test(NAME release_is_reproducible COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/release_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(release_is_reproducible PROPERTIES TIMEOUT 600)

# Start-up benchmark (not a test): scripts/benchmark.sh runs it.
add_executable(minimal_dialog WIN32 benchmarks/minimal_dialog.cpp benchmarks/minimal_dialog.rc)
target_link_options(minimal_dialog PRIVATE ${PROGRAM_LINK_OPTIONS})
add_executable(startup_bench benchmarks/startup_bench.cpp)
target_link_options(startup_bench PRIVATE ${TEST_LINK_OPTIONS})
add_dependencies(startup_bench vantrel minimal_dialog)

# The console command under Wine, and byte for byte the same as the native
# one (which scripts/test.sh builds first).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME parts_command
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/command/cli_test.py $<TARGET_FILE:vantrel-parts>
          --sweep $<TARGET_FILE:sweep> --other ${PROJECT_SOURCE_DIR}/build/host/vantrel-parts)
set_tests_properties(parts_command PROPERTIES TIMEOUT 300)
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME parts_options
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/command/options_test.py $<TARGET_FILE:vantrel-parts>
          --other ${PROJECT_SOURCE_DIR}/build/host/vantrel-parts)
set_tests_properties(parts_options PROPERTIES TIMEOUT 600)
# --vna on a COM port mapped to the simulated device: the same reports,
# words and bytes to the device as the native command's.
add_test(NAME parts_vna
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/command/vna_command_test.py $<TARGET_FILE:vantrel-parts>
          --other ${PROJECT_SOURCE_DIR}/build/host/vantrel-parts)
set_tests_properties(parts_vna PROPERTIES TIMEOUT 600)

find_program(MINGW_OBJDUMP NAMES ${MINGW_PREFIX}-objdump REQUIRED)
add_test(NAME exe_is_standalone
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DEXE=$<TARGET_FILE:vantrel> -DSUBSYSTEM=2
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exe.cmake)
add_test(NAME parts_exe_is_standalone
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DEXE=$<TARGET_FILE:vantrel-parts> -DSUBSYSTEM=3
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exe.cmake)
add_test(NAME arithmetic_is_sse2
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP}
          "-DFILES=$<TARGET_FILE:vantrel_num>;$<TARGET_FILE:vantrel_core>;$<TARGET_FILE:vantrel_design>;$<TARGET_FILE:vantrel_circuit>;$<TARGET_FILE:vantrel_touchstone>;$<TARGET_FILE:vantrel_plot>;$<TARGET_FILE:vantrel_measure>;$<TARGET_FILE:vantrel_report>;$<TARGET_FILE:vantrel_session>;$<TARGET_FILE:vantrel_vna>;$<TARGET_FILE:vantrel>;$<TARGET_FILE:vantrel-parts>"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/check_no_x87.cmake)
add_test(NAME build_is_reproducible
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/reproducible
          -P ${CMAKE_CURRENT_SOURCE_DIR}/reproducible_build.cmake)
set_tests_properties(build_is_reproducible PROPERTIES TIMEOUT 600)
