# The program itself: one standalone GUI exe that needs nothing but the
# system DLLs every Windows has.
set(UI_SOURCES ui/main.cpp ui/window.cpp ui/paint.cpp ui/about.cpp ui/center.cpp)
list(TRANSFORM UI_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
# Marked as the platform's own linker marks an exe: movable (with its
# relocations), no executable data, aware of terminal servers, and with no
# structured exception handlers (the program installs none).
set(PE_FLAGS -Wl,--dynamicbase -Wl,--enable-reloc-section -Wl,--nxcompat -Wl,--tsaware -Wl,--no-seh)
set(PROGRAM_LINK_OPTIONS -mwindows -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp ${PE_FLAGS})
# ui/startup.cpp is the entry point, in place of the C runtime's start-up.
set(PROGRAM_ENTRY_OPTIONS -nostartfiles -Wl,--entry=_VantrelStartup)

add_executable(vantrel WIN32 ${UI_SOURCES} ui/startup.cpp calc/diplexer.cpp res/vantrel.rc)
# No -fdata-sections for the window's own files: with it the compiler
# gives the two zeroed handles a data section of their own, a whole
# 512-byte block of the file, instead of room that is only reserved.
target_compile_options(vantrel PRIVATE -ffunction-sections -fno-asynchronous-unwind-tables)
# The same for the layers that keep large zeroed tables (the report's
# views, the fit's scratch): this compiler gives each such object a data
# section of its own, written out in full, where plain .bss only reserves
# the room. The others keep their data sections, so that what is unused
# is dropped.
set(LAYERS_WITH_ZEROED_TABLES circuit touchstone plot measure report session)
foreach(layer ${LAYERS})
  if(layer IN_LIST LAYERS_WITH_ZEROED_TABLES)
    target_compile_options(vantrel_${layer} PRIVATE -ffunction-sections -fno-asynchronous-unwind-tables)
  else()
    target_compile_options(vantrel_${layer} PRIVATE -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables)
  endif()
endforeach()
target_link_libraries(vantrel PRIVATE vantrel_core)
target_link_options(vantrel PRIVATE ${PROGRAM_LINK_OPTIONS} ${PROGRAM_ENTRY_OPTIONS})

# The build line of the About box carries the date of the build.
set(BUILD_DATE_HEADER ${CMAKE_CURRENT_BINARY_DIR}/generated/build_date.h)
add_custom_target(build_date
  COMMAND ${CMAKE_COMMAND} -DOUT=${BUILD_DATE_HEADER} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/build_date.cmake
  BYPRODUCTS ${BUILD_DATE_HEADER})
# For every target that compiles the resource script.
function(use_program_resources target)
  add_dependencies(${target} build_date)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
use_program_resources(vantrel)
set_source_files_properties(res/vantrel.rc PROPERTIES OBJECT_DEPENDS
  "${BUILD_DATE_HEADER};${CMAKE_CURRENT_SOURCE_DIR}/res/schematic.bmp;${CMAKE_CURRENT_SOURCE_DIR}/res/vantrel.ico;${CMAKE_CURRENT_SOURCE_DIR}/res/resource.h;${CMAKE_CURRENT_SOURCE_DIR}/res/version.h;${CMAKE_CURRENT_SOURCE_DIR}/res/vantrel.manifest;${CMAKE_CURRENT_SOURCE_DIR}/res/version_info.rc")

# The parts command: a console program, as standalone as the window.
target_sources(vantrel-parts PRIVATE command/vantrel-parts.rc)
set_source_files_properties(command/vantrel-parts.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/res/version.h;${CMAKE_CURRENT_SOURCE_DIR}/res/vantrel.manifest;${CMAKE_CURRENT_SOURCE_DIR}/res/version_info.rc")
target_link_options(vantrel-parts PRIVATE -mconsole -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp ${PE_FLAGS})
