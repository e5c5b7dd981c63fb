if(WIN32)
  # vantrel-parts.exe, all a Windows user needs for the command, was 169,984
  # bytes when the house was re-cut; the rooms, the option and block tables
  # and the design's weighing of crossover and impedance bring it to
  # 179,712, and the measurement's course of action, its faults and
  # uncertainties to 194,560. Its bound keeps 4 KiB (eight of the file's
  # 512-byte sections)
  # above that and no more, so a library or a table pulled in by mistake
  # fails here; a feature that needs more raises it, saying what for.
  add_test(NAME parts_exe_size
    COMMAND ${CMAKE_COMMAND} -DWHAT=vantrel-parts.exe -DFILES=$<TARGET_FILE:vantrel-parts> -DBOUND=198656
            -P ${CMAKE_CURRENT_SOURCE_DIR}/size_bound.cmake)
endif()
