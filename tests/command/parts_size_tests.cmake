if(WIN32)
  # vantrel-parts.exe, all a Windows user needs for the command, was 169,984
  # bytes (166 KiB) when issue 22 began; its bound keeps 4 KiB (eight of the
  # file's 512-byte sections) for what that issue's other items add, and no
  # more, so a library or a table pulled in by mistake fails here.
  add_test(NAME parts_exe_size
    COMMAND ${CMAKE_COMMAND} -DWHAT=vantrel-parts.exe -DFILES=$<TARGET_FILE:vantrel-parts> -DBOUND=174080
            -P ${CMAKE_CURRENT_SOURCE_DIR}/size_bound.cmake)
endif()
