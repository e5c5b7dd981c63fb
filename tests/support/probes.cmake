# The probes that build the diplexer of one frequency and write a file as
# the command does (the build sheet, the netlist, the Touchstone file and
# the plot), and the tests that run them: on the host, under Wine and in
# Node alike.

# The probe NAME from NAME.cpp beside the file that names it, with what
# the probes share (circuit_probe.cpp), linked with the libraries given.
function(add_circuit_probe name)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/circuit_probe.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  if(WIN32)
    target_link_options(${name} PRIVATE ${TEST_LINK_OPTIONS})
  elseif(VANTREL_WASM)
    set_target_properties(${name} PROPERTIES SUFFIX .wasm)
  endif()
endfunction()

# The test NAME: Debian's Python runs SCRIPT, beside the file that names
# it, on PROBE with the arguments given. A build other than the host's
# also passes the host build's probe as --other, whose bytes its own must
# match (scripts/test.sh builds the host first).
function(add_probe_test name probe script)
  if(WIN32 OR VANTREL_WASM)
    set(other --other ${PROJECT_SOURCE_DIR}/build/host/tests/${probe})
  endif()
  add_test(NAME ${name}
    COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/${script} $<TARGET_FILE:${probe}> ${ARGN} ${other})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
