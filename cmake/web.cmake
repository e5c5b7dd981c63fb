# The static page: the core and the part selection as one WebAssembly
# module, beside the page's own files and the circuit picture, in web/.
set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
add_executable(vantrel_web web/export.cpp web/heap.cpp)
target_link_libraries(vantrel_web PRIVATE vantrel_session)
# Optimised as one program, across the libraries' files: a smaller module
# (whole, not thin, which leaves a twentieth more).
set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto)
set_property(TARGET vantrel_web PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
foreach(layer ${LAYERS})
  set_property(TARGET vantrel_${layer} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
endforeach()
# A library for the page, not a program: no start-up code, no entry.
target_link_options(vantrel_web PRIVATE -nostartfiles -Wl,--no-entry -Wl,--strip-all)
set_target_properties(vantrel_web PROPERTIES OUTPUT_NAME vantrel SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${WEB_DIR})

set(WEB_FILES web/index.html web/style.css web/app.js res/schematic.bmp)
set(WEB_COPIES)
foreach(file ${WEB_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${WEB_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${WEB_DIR}/${name}
    DEPENDS ${file})
  list(APPEND WEB_COPIES ${WEB_DIR}/${name})
endforeach()
add_custom_target(web_files ALL DEPENDS ${WEB_COPIES})

# The window's sweep, run by Node on the same WebAssembly core.
add_executable(sweep tests/calc/sweep.cpp)
target_link_libraries(sweep PRIVATE vantrel_core)
set_target_properties(sweep PROPERTIES SUFFIX .wasm)

# The page's heap alone, under a seeded run of every size it is asked for.
add_executable(heap_test tests/web/heap_test.cpp web/heap.cpp)
set_target_properties(heap_test PROPERTIES SUFFIX .wasm)

enable_testing()
find_program(NODE NAMES node nodejs REQUIRED)
add_test(NAME sweep_in_node
  COMMAND ${NODE} --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/run_wasi.mjs $<TARGET_FILE:sweep> 5db550d381dd45fe)
# The elementary functions' digest, which the host and Windows builds print too.
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/num/math_digest.cmake)
add_executable(math_digest tests/num/math_digest.cpp)
target_link_libraries(math_digest PRIVATE vantrel_num)
set_target_properties(math_digest PROPERTIES SUFFIX .wasm)
add_test(NAME math_digest_in_node
  COMMAND ${NODE} --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/run_wasi.mjs $<TARGET_FILE:math_digest> ${MATH_DIGEST})
# The seeded random numbers' first outputs, which the host and Windows builds check too.
add_executable(random_test tests/num/random_test.cpp)
target_link_libraries(random_test PRIVATE vantrel_num)
set_target_properties(random_test PROPERTIES SUFFIX .wasm)
add_test(NAME random_numbers_in_node
  COMMAND ${NODE} --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/run_wasi.mjs $<TARGET_FILE:random_test>)
add_test(NAME page_heap_in_node
  COMMAND ${NODE} --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/run_wasi.mjs $<TARGET_FILE:heap_test>)
add_test(NAME page_in_browser
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/page_test.sh ${WEB_DIR})
set_tests_properties(page_in_browser PROPERTIES TIMEOUT 600)
