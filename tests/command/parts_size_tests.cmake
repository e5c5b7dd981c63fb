if(WIN32)
  # vantrel-parts.exe, all a Windows user needs for the command, was 169,984
  # bytes when the house was re-cut; the rooms, the tables and the design's
  # weighing of crossover and impedance brought it to 179,712; the
  # measurement's course of action, its faults and uncertainties to
  # 194,560; the VNAs' protocols, the COM port and its list, the device's
  # loop and the watch to 216,064; the plot's Smith chart, delay panel and
  # markers, the SPICE netlist, the build sheet and the measured traces
  # chosen by the plot's columns to 260,608; the bench model's lines,
  # mismatch, track and falloff, its two halves' fits and each entry's
  # noise, and the course judged on the board as measured, to 279,552. The
  # bound
  # keeps 4 KiB (eight of the file's 512-byte sections) beyond that, and no
  # more, so a library or a table pulled in by mistake fails here; a
  # feature that needs more raises it, saying what for.
  add_test(NAME parts_exe_size
    COMMAND ${CMAKE_COMMAND} -DWHAT=vantrel-parts.exe -DFILES=$<TARGET_FILE:vantrel-parts> -DBOUND=283648
            -P ${CMAKE_CURRENT_SOURCE_DIR}/size_bound.cmake)
endif()
