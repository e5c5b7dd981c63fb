# The build sheet: what its parts take, held to an independent nodal
# analysis, and the sheet itself printed by Chromium on one page with
# every figure of the report's parts block on it.
if(WIN32)
  set(SHEET_LIBRARY vantrel_sheet)
else()
  set(SHEET_LIBRARY vantrel_sheet_checked)
endif()
add_executable(sheet_probe ${CMAKE_CURRENT_LIST_DIR}/sheet_probe.cpp)
target_link_libraries(sheet_probe PRIVATE ${SHEET_LIBRARY} ${VANTREL_TEST_LIBRARY})
if(WIN32)
  target_link_options(sheet_probe PRIVATE ${TEST_LINK_OPTIONS})
endif()

set(SHEET_HOST_PROBE ${PROJECT_SOURCE_DIR}/build/host/tests/sheet_probe
    CACHE FILEPATH "The host build's sheet_probe, which the other builds' must match")
if(WIN32)
  set(SHEET_OTHER --other ${SHEET_HOST_PROBE})
endif()
add_test(NAME build_sheet_printed
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/sheet_test.py $<TARGET_FILE:sheet_probe>
          --parts $<TARGET_FILE:vantrel-parts> ${SHEET_OTHER})
set_tests_properties(build_sheet_printed PROPERTIES TIMEOUT 300)
