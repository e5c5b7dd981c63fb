# The page's build of the build sheet's probe, run by Node, byte for byte
# the host's (scripts/test.sh builds the host first).
add_executable(sheet_probe ${CMAKE_CURRENT_LIST_DIR}/sheet_probe.cpp)
target_link_libraries(sheet_probe PRIVATE vantrel_sheet vantrel_session)
set_target_properties(sheet_probe PROPERTIES SUFFIX .wasm)
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME build_sheet_in_node
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/sheet_test.py $<TARGET_FILE:sheet_probe> --bytes-only
          --other ${PROJECT_SOURCE_DIR}/build/host/tests/sheet_probe)
set_tests_properties(build_sheet_in_node PROPERTIES TIMEOUT 300)
