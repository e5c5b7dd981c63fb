# The static page: the core and the part selection as one WebAssembly
# module, beside the page's own files and the circuit picture, in web/.
set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
add_executable(vantrel_web web/export.cpp web/heap.cpp web/strings.cpp)
target_link_libraries(vantrel_web PRIVATE vantrel_session)
# Its loops stay loops: the optimiser would make them calls to themselves.
set_source_files_properties(web/strings.cpp PROPERTIES COMPILE_OPTIONS -fno-builtin)
# Optimised as one program, across the libraries' files: a smaller module
# (whole, not thin, which leaves a twentieth more).
set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto)
set_property(TARGET vantrel_web PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
foreach(layer ${LAYERS})
  set_property(TARGET vantrel_${layer} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
endforeach()
# A library for the page, not a program: no start-up code, no entry.
target_link_options(vantrel_web PRIVATE -nostartfiles -Wl,--no-entry -Wl,--strip-all)
set_target_properties(vantrel_web PROPERTIES OUTPUT_NAME vantrel_linked SUFFIX .wasm)

# What the page serves is made smaller than the compiler leaves it, by
# Debian's tools, with the same behaviour: the module by binaryen's
# optimiser for size, told the WebAssembly features the module is built
# with (cmake/wasm32-wasi.cmake) and more: the linker puts the data at
# 1024, so the memory below it is unused, which lets it fold more
# addresses, and --converge repeats the passes while they still gain;
# and the page's own files by a minifier (white space, comments,
# optional tags and quotes, local names).
find_program(WASM_OPT wasm-opt REQUIRED)
find_program(MINIFY minify REQUIRED)
# The module is served gzip'd, as a page's files usually travel anyway,
# and the page inflates it with the browser's own DecompressionStream:
# what a phone on a slow line downloads is the compressed module. gzip -n
# leaves out the name and the time, so the bytes are the same in every
# build.
set(WEB_MODULE ${CMAKE_BINARY_DIR}/vantrel.wasm)
add_custom_command(OUTPUT ${WEB_MODULE}
  COMMAND ${WASM_OPT} -Oz --low-memory-unused --converge --enable-bulk-memory --enable-nontrapping-float-to-int --enable-sign-ext
          $<TARGET_FILE:vantrel_web> -o ${WEB_MODULE}
  DEPENDS vantrel_web)
add_custom_command(OUTPUT ${WEB_DIR}/vantrel.wasm.gz
  COMMAND gzip -9 -n -c ${WEB_MODULE} > ${WEB_DIR}/vantrel.wasm.gz
  DEPENDS ${WEB_MODULE})
set(WEB_OUTPUTS ${WEB_DIR}/vantrel.wasm.gz)
foreach(file web/index.html web/style.css web/app.js)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${WEB_DIR}/${name}
    COMMAND ${MINIFY} -o ${WEB_DIR}/${name} ${CMAKE_CURRENT_SOURCE_DIR}/${file}
    DEPENDS ${file})
  list(APPEND WEB_OUTPUTS ${WEB_DIR}/${name})
endforeach()
# The window's picture as a PNG (res/draw/draw_images.cpp writes both).
add_custom_command(OUTPUT ${WEB_DIR}/schematic.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/res/schematic.png ${WEB_DIR}/schematic.png
  DEPENDS res/schematic.png)
list(APPEND WEB_OUTPUTS ${WEB_DIR}/schematic.png)
add_custom_target(web_files ALL DEPENDS ${WEB_OUTPUTS})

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
# The reader's numbers with the powers of five worked out, as on the page,
# to the digest of fast_float's own from_chars on the host.
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/touchstone/number_digest.cmake)
add_executable(number_digest tests/touchstone/number_digest.cpp)
target_include_directories(number_digest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(number_digest PRIVATE vantrel_touchstone)
set_target_properties(number_digest PROPERTIES SUFFIX .wasm)
add_test(NAME number_digest_in_node
  COMMAND ${NODE} --no-warnings --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/run_wasi.mjs $<TARGET_FILE:number_digest> ${NUMBER_DIGEST})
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
# The page as served, every file of the folder it is published from, in
# 128 KiB: what a phone on a slow line downloads before the first answer.
# It was 158,008 bytes before the module was optimised by binaryen, the
# page's files minified, the picture made a PNG and the reader's powers of
# five worked out on the page; 120,189 after; the module is now served
# gzip'd (the course of the advice brought it to 127,846 inflated).
add_test(NAME page_size
  COMMAND ${CMAKE_COMMAND} -DWHAT=page "-DFILES=${WEB_DIR}/*" -DBOUND=131072
          -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/size_bound.cmake)
find_program(DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME page_picture_is_the_window_s
  COMMAND ${DEBIAN_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/picture_test.py
          ${CMAKE_CURRENT_SOURCE_DIR}/res/schematic.bmp ${WEB_DIR}/schematic.png)
# The SPICE netlist's and the build sheet's writers on the page's core.
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/support/probes.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/spice/spice_wasm.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/tests/sheet/sheet_wasm.cmake)
