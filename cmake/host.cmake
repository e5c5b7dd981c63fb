# Host-only targets: the core and the part selection again with
# sanitizers for the tests, once more with coverage for the fuzzers (so
# they see which paths of the code an input takes), and the program that
# draws the pictures.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

add_layers(_checked "${SANITIZE}" ${SANITIZE})
add_layers(_fuzzed "${SANITIZE}" ${SANITIZE} -fsanitize=fuzzer-no-link)

add_executable(draw_images res/draw/draw_images.cpp)

# The start-up benchmark of the parts command (scripts/benchmark-startup.sh
# runs it): its peer is a bare C program from the same compiler and flags.
add_executable(bare_program tests/benchmarks/bare_program.c)
add_executable(process_startup_bench tests/benchmarks/process_startup_bench.c)
target_link_options(vantrel-parts PRIVATE -Wl,--as-needed)
