# The layers are one-way: a file of a layer that includes a header of a
# layer above it does not build, and one that includes a header of its own
# or a lower layer does. Each case is a library of its own, outside the
# default build, linked as the layer's own files are; the test builds it.
set(LAYER_CASES
  # layer      header                     builds
  "num         circuit/circuit.h          no"
  "core        num/units.h                no"
  "core        design/parts.h             no"
  "design      circuit/circuit.h          no"
  "design      num/units.h                yes"
  "circuit     touchstone/touchstone.h    no"
  "circuit     num/elementary.h           yes"
  "touchstone  circuit/circuit.h          no"
  "plot        circuit/circuit.h          yes"
  "plot        measure/measure.h          no"
  "measure     design/parts.h             yes"
  "measure     touchstone/touchstone.h    yes"
  "measure     plot/plot.h                no"
  "measure     report/report.h            no"
  "report      measure/measure.h          yes"
  "report      session/session.h          no"
  "spice       circuit/circuit.h          yes"
  "spice       report/report.h            no"
  "sheet       report/report.h            yes"
  "sheet       session/session.h          no"
  "session     report/report.h            yes"
  "session     command/options.h          no"
  "vna         circuit/circuit.h          no"
  "vna         num/complex.h              yes")
set(index 0)
foreach(case ${LAYER_CASES})
  string(REGEX MATCHALL "[^ ]+" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 builds)
  math(EXPR index "${index} + 1")
  set(name layer_case_${index}_${layer})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/layers/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\nint layer_case_${index};\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE vantrel_${layer})
  # Only what the layer itself sees: not the tests' view of the whole tree.
  set_property(TARGET ${name} PROPERTY INCLUDE_DIRECTORIES "")
  add_test(NAME "layer_${layer}_includes_${header}"
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
  # One build of the tree at a time.
  set_tests_properties("layer_${layer}_includes_${header}" PROPERTIES RESOURCE_LOCK build_tree)
  if(builds STREQUAL no)
    set_tests_properties("layer_${layer}_includes_${header}" PROPERTIES WILL_FAIL TRUE)
  endif()
endforeach()
