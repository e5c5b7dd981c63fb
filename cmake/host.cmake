# Host-only targets: the core again with sanitizers for the tests and the
# fuzzer, and the program that draws the pictures.
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_library(vantrel_core_checked STATIC ${CORE_SOURCES})
target_include_directories(vantrel_core_checked PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(vantrel_core_checked PUBLIC ${SANITIZE})
target_link_options(vantrel_core_checked PUBLIC ${SANITIZE})

add_executable(draw_images res/draw/draw_images.cpp)

add_library(vantrel_parts_checked STATIC ${PARTS_SOURCES})
target_link_libraries(vantrel_parts_checked PUBLIC vantrel_core_checked)
