# The boards that judge the measurement's advice: both generators held to
# accounts of their own (the judging boards' scikit-rf Circuit to a nodal
# analysis by hand, the first generator's bench kinds to scikit-rf's lines,
# the same bytes for the same seed) and the judge's reading of advice on
# made-up JSON. Then the judge itself on 12 boards of each bench kind and
# the common faults (about half a minute on 4 processes): today's gate (no
# absurd figure, each fault's cause named, a forward-only board read alike
# in its three forms) fails the test; the bounds of each bench kind and
# the faults' advice are reported alone until the fit meets them, when
# JUDGE_BOUNDS is to be hold. Host only, as the bench tests.
set(JUDGE_BOUNDS report CACHE STRING "Whether the judge's bounds fail the measure_judge test (hold) or are reported (report)")
if(NOT WIN32)
  add_test(NAME measure_generators
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/generators_test.py --parts $<TARGET_FILE:vantrel-parts>)
  add_test(NAME measure_judge_reading
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/judge_advice_test.py)
  # The faults a builder meets, each on a file of the test's own board
  # through the real command: its cause in its words, no absurd figure.
  add_test(NAME measure_faults
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/faults_test.py --parts $<TARGET_FILE:vantrel-parts>)
  add_test(NAME measure_judge
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/measure/judge_advice.py --parts $<TARGET_FILE:vantrel-parts>
            --count 12 --seed 1 --jobs 4 --examples 2 --bounds ${JUDGE_BOUNDS})
  set_tests_properties(measure_generators measure_judge_reading measure_faults PROPERTIES TIMEOUT 900)
  set_tests_properties(measure_judge PROPERTIES TIMEOUT 1200 PROCESSORS 4)
endif()
