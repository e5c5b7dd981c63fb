# What `cmake --install` puts under a prefix. The host build installs the
# native parts command; the Windows build installs the window program with
# a launcher that runs it under Wine, its desktop entry and its icon.
if(NOT WIN32)
  install(TARGETS vantrel-parts RUNTIME DESTINATION bin)
  # The host build keeps its debug information for the developer; the
  # installed command is stripped whether or not --strip was given.
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/vantrel-parts\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${installed}\" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR \"could not strip \${installed}\")
    endif()
  ")
  return()
endif()

install(TARGETS vantrel RUNTIME DESTINATION share/vantrel)
install(PROGRAMS scripts/wineprefix.sh DESTINATION share/vantrel)
install(PROGRAMS scripts/vantrel-launcher.sh DESTINATION bin RENAME vantrel)
install(FILES res/vantrel.png DESTINATION share/icons/hicolor/32x32/apps)
# The entry names the launcher by its full path, known only at install time.
install(CODE "
  set(VANTREL_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/bin/vantrel\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/res/vantrel.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/install/vantrel.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE
       FILES \"${CMAKE_CURRENT_BINARY_DIR}/install/vantrel.desktop\")
")
