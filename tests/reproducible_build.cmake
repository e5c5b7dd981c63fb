# Two builds of the same sources in different folders, with the same
# SOURCE_DATE_EPOCH, must give the same vantrel.exe byte for byte.
set(ENV{SOURCE_DATE_EPOCH} 1767225600)
foreach(n 1 2)
  set(dir ${WORK}/build-${n})
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -DCMAKE_BUILD_TYPE=MinSizeRel
                          -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-i686.cmake
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} --target vantrel -j 4 RESULT_VARIABLE failed OUTPUT_QUIET)
  endif()
  if(failed)
    message(FATAL_ERROR "build ${n} failed")
  endif()
  file(SHA256 ${dir}/vantrel.exe digest-${n})
endforeach()
if(NOT digest-1 STREQUAL digest-2)
  message(FATAL_ERROR "two builds differ: ${digest-1} and ${digest-2}")
endif()
message(STATUS "both builds: ${digest-1}")
