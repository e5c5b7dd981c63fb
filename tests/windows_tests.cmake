# Test programs are linked statically so Wine needs no toolchain DLLs.
set(TEST_LINK_OPTIONS -static)

add_executable(core_test core_test.cpp)
target_link_libraries(core_test PRIVATE vantrel_core GTest::gtest_main)
target_link_options(core_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(core_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

add_executable(sweep sweep.cpp)
target_link_libraries(sweep PRIVATE vantrel_core)
target_link_options(sweep PRIVATE ${TEST_LINK_OPTIONS})
add_test(NAME sweep COMMAND sweep ${SWEEP_DIGEST})

# Tests that show windows share one display, so they run one at a time.
add_executable(calculation_window_test calculation_window_test.cpp message_box_watch.cpp
               ${PROJECT_SOURCE_DIR}/calc/diplexer.cpp calculation_window.rc)
target_link_libraries(calculation_window_test PRIVATE vantrel_core GTest::gtest_main)
target_link_options(calculation_window_test PRIVATE ${TEST_LINK_OPTIONS})
gtest_discover_tests(calculation_window_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES RESOURCE_LOCK display)
