# The measurement on boards as they are really built and swept: the bench
# boards' own model held to scikit-rf, then the real command's advice on
# 160 of them followed on the model board and judged, with the files a
# builder gets by mistake. Host only: the boards' figures do not depend on
# the build, and the Windows command gives the same bytes.
if(NOT WIN32)
  add_test(NAME bench_boards
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/bench_cases_test.py --parts $<TARGET_FILE:vantrel-parts>)
  add_test(NAME measured_bench
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/bench_judge.py --count 160 --seed 1
            --parts $<TARGET_FILE:vantrel-parts>)
  set_tests_properties(bench_boards measured_bench PROPERTIES TIMEOUT 300)
endif()
