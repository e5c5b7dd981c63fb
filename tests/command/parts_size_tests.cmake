if(WIN32)
  # vantrel-parts.exe, all a Windows user needs for the command, was 169,984
  # bytes (166 KiB) when issue 22 began, and 179,712 once the parts were
  # weighed; --vna brought it to 216,064: the VNAs' protocols (15.7 KB of
  # code), the COM port and its list (5.2 KB), the device's source, its
  # loop and the watch. The bound keeps 3.5 KiB (seven of the file's 512-byte
  # sections) beyond that, and no more, so a library or a table pulled in
  # by mistake fails here.
  add_test(NAME parts_exe_size
    COMMAND ${CMAKE_COMMAND} -DWHAT=vantrel-parts.exe -DFILES=$<TARGET_FILE:vantrel-parts> -DBOUND=219648
            -P ${CMAKE_CURRENT_SOURCE_DIR}/size_bound.cmake)
endif()
