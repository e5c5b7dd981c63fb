# The core's layers, one library a folder, each linking only the layers
# below it. A layer's headers are reached through a folder of the build
# that holds a link to that layer alone, so a file sees the headers of its
# own layer and of those it links, and an include that points up does not
# build.
#
#   num         numbers: shortest and whole-number writing, decibels, the
#               elementary functions, complex numbers, the seeded random
#               stream, IEEE helpers, units, the sink
#   vna         the VNAs' serial protocols as a state machine over bytes
#               (num)
#   core        calc/: the window's calculation
#   design      part selection and its tables (core, num)
#   circuit     the diplexer's network, its response and sweeps (num)
#   touchstone  the Touchstone reader and writer (num)
#   plot        the SVG plot of a sweep (circuit, num)
#   measure     a measurement of the built board: its de-embedding, the
#               bench model and its fit, the analysis and the advice
#               (design for the standard capacitors it names, circuit,
#               touchstone, num)
#   report      JSON's primitives, the views of a report's blocks, their
#               builders and renderings (design, circuit, measure, num)
#   spice       the circuit as a SPICE netlist (circuit, design, num)
#   sheet       the build sheet: the circuit, its parts and how to wind
#               and tune them, one page of HTML (report, circuit, design,
#               num)
#   session     the table of options, refusals and their words, the
#               measurement's sources (a file, a VNA), the table of the
#               report's blocks, one frequency's work and the files it
#               writes, the watch of a device's sweeps (report, plot, spice,
#               sheet, vna, and res/ for the version)
# Above them the front ends: command/ (vantrel-parts), web/ (the page)
# and ui/ (the window, on core alone).
set(LAYERS num vna core design circuit touchstone plot measure report spice sheet session)
set(LAYER_num_FOLDER num)
set(LAYER_vna_FOLDER vna)
set(LAYER_core_FOLDER calc)
set(LAYER_design_FOLDER design)
set(LAYER_circuit_FOLDER circuit)
set(LAYER_touchstone_FOLDER touchstone)
set(LAYER_plot_FOLDER plot)
set(LAYER_measure_FOLDER measure)
set(LAYER_report_FOLDER report)
set(LAYER_spice_FOLDER spice)
set(LAYER_sheet_FOLDER sheet)
set(LAYER_session_FOLDER session)
set(LAYER_num_BELOW "")
set(LAYER_vna_BELOW num)
set(LAYER_core_BELOW "")
set(LAYER_design_BELOW core num)
set(LAYER_circuit_BELOW num)
set(LAYER_touchstone_BELOW num)
set(LAYER_plot_BELOW circuit num)
set(LAYER_measure_BELOW design circuit touchstone num)
set(LAYER_report_BELOW design circuit measure num)
set(LAYER_spice_BELOW circuit design num)
set(LAYER_sheet_BELOW report circuit design num)
set(LAYER_session_BELOW report plot spice sheet measure touchstone circuit design vna res)
set(LAYER_num_SOURCES num/sink.cpp num/buffer.cpp num/complex.cpp num/shortest.cpp num/elementary.cpp num/decibels.cpp
    num/decimal.cpp num/random.cpp)
set(LAYER_vna_SOURCES vna/session.cpp vna/shell.cpp vna/v2.cpp vna/sweep_plan.cpp vna/words.cpp vna/numbers.cpp)
set(LAYER_core_SOURCES calc/text_to_number.cpp calc/number_extent.cpp calc/fixed_format.cpp calc/formulas.cpp)
set(LAYER_design_SOURCES design/parts.cpp design/toroid_cores.cpp design/magnet_wire.cpp)
set(LAYER_circuit_SOURCES circuit/network.cpp circuit/response.cpp)
set(LAYER_touchstone_SOURCES touchstone/write.cpp touchstone/read.cpp touchstone/tokens.cpp touchstone/lines.cpp touchstone/numbers.cpp
    touchstone/options.cpp touchstone/keywords.cpp touchstone/refusals.cpp touchstone/records.cpp
    touchstone/five_powers.cpp)
set(LAYER_plot_SOURCES plot/plot.cpp plot/layout.cpp plot/axes.cpp plot/curves.cpp plot/markers.cpp plot/legend.cpp
    plot/smith.cpp plot/svg.cpp)
set(LAYER_measure_SOURCES measure/analysis.cpp measure/course.cpp measure/linear.cpp measure/arms.cpp
    measure/bench_model.cpp)
set(LAYER_report_SOURCES report/number_text.cpp report/json.cpp report/view.cpp
    report/parts_view.cpp report/response_view.cpp report/measurement_view.cpp)
set(LAYER_spice_SOURCES spice/netlist.cpp)
set(LAYER_sheet_SOURCES sheet/sheet.cpp sheet/stress.cpp sheet/drawing.cpp)
set(LAYER_session_SOURCES session/options.cpp session/refusal.cpp session/circuits.cpp session/response_files.cpp
    session/touchstone_source.cpp session/vna_source.cpp session/sources.cpp session/blocks.cpp session/session.cpp
    session/files.cpp session/traces.cpp session/watch.cpp)

# The folder through which target sees folder's headers.
function(see_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The resources' headers (the version above all): headers only.
if(NOT TARGET vantrel_res)
  add_library(vantrel_res INTERFACE)
  set(root ${CMAKE_BINARY_DIR}/layers/res)
  if(NOT EXISTS ${root}/res)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/res ${root}/res SYMBOLIC)
  endif()
  target_include_directories(vantrel_res INTERFACE ${root})
endif()

# Every layer as vantrel_LAYER${suffix}, compiled with the options after
# the suffix (public, so what links them is compiled alike) and linked
# with link_options.
function(add_layers suffix link_options)
  foreach(layer ${LAYERS})
    set(name vantrel_${layer}${suffix})
    add_library(${name} STATIC ${LAYER_${layer}_SOURCES})
    see_layer_headers(${name} ${LAYER_${layer}_FOLDER})
    foreach(below ${LAYER_${layer}_BELOW})
      if(below STREQUAL res)
        target_link_libraries(${name} PUBLIC vantrel_res)
      else()
        target_link_libraries(${name} PUBLIC vantrel_${below}${suffix})
      endif()
    endforeach()
    if(ARGN)
      target_compile_options(${name} PUBLIC ${ARGN})
    endif()
    if(link_options)
      target_link_options(${name} PUBLIC ${link_options})
    endif()
  endforeach()
endfunction()
