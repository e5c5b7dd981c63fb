# The boards that judge the measurement's advice: both generators held to
# accounts of their own (the judging boards' scikit-rf Circuit to a nodal
# analysis by hand, the first generator's bench kinds to scikit-rf's lines,
# the same bytes for the same seed) and the judge's reading of advice on
# made-up JSON. The judge itself (judge_advice.py) is run by hand until
# the fit meets its bounds. Host only, as the bench tests.
if(NOT WIN32)
  add_test(NAME measure_generators
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/generators_test.py --parts $<TARGET_FILE:vantrel-parts>)
  add_test(NAME measure_judge_reading
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/judge_advice_test.py)
  set_tests_properties(measure_generators measure_judge_reading PROPERTIES TIMEOUT 300)
endif()
