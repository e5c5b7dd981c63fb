# Host-only targets: the core and the part selection again with
# sanitizers for the tests, once more with coverage for the fuzzers (so
# they see which paths of the code an input takes), and the program that
# draws the pictures.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(add_checked_library name sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PUBLIC ${SANITIZE} ${ARGN})
  target_link_options(${name} PUBLIC ${SANITIZE})
endfunction()

add_checked_library(vantrel_core_checked "${CORE_SOURCES}")
add_checked_library(vantrel_parts_checked "${PARTS_SOURCES}")
target_link_libraries(vantrel_parts_checked PUBLIC vantrel_core_checked)
add_checked_library(vantrel_core_fuzzed "${CORE_SOURCES}" -fsanitize=fuzzer-no-link)
add_checked_library(vantrel_parts_fuzzed "${PARTS_SOURCES}" -fsanitize=fuzzer-no-link)
target_link_libraries(vantrel_parts_fuzzed PUBLIC vantrel_core_fuzzed)

add_executable(draw_images res/draw/draw_images.cpp)

# The start-up benchmark of the parts command (scripts/bench-startup.sh
# runs it): its peer is a bare C program from the same compiler and flags.
add_executable(bare_program tests/bench/bare_program.c)
add_executable(process_startup_bench tests/bench/process_startup_bench.c)
target_link_options(vantrel-parts PRIVATE -Wl,--as-needed)
