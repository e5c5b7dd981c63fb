if(WIN32)
  # vantrel-parts.exe, all a Windows user needs for the command, was 169,984
  # bytes (166 KiB) when issue 22 began, and 173,056 after it; the SPICE
  # netlist, the build sheet, the SWR and the plot's reduced traces of
  # issue 25 made it 191,488. Its bound keeps 4 KiB (eight of the file's
  # 512-byte sections) above that, and no more, so a library or a table
  # pulled in by mistake fails here.
  add_test(NAME parts_exe_size
    COMMAND ${CMAKE_COMMAND} -DWHAT=vantrel-parts.exe -DFILES=$<TARGET_FILE:vantrel-parts> -DBOUND=195584
            -P ${CMAKE_CURRENT_SOURCE_DIR}/size_bound.cmake)
endif()
