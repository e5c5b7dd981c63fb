# The values shown depend on 53-bit SSE2 arithmetic throughout: the x87
# unit rounds to its own precision, so no arithmetic, conversion or
# comparison may run on it. Its loads and stores stay: the 32-bit calling
# convention returns a double on the x87 stack.
set(X87_ARITHMETIC "f(add|sub|subr|mul|div|divr|sqrt|abs|chs|prem1?|rndint|scale|xtract|2xm1|yl2x|yl2xp1|ptan|patan|sin|cos|sincos|comp?p?|comip?|ucomp?p?|ucomip?|tst|cmov[a-z]+|i[a-z]+|b(ld|stp))")
foreach(file ${FILES})
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${file} OUTPUT_VARIABLE code RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objdump could not read ${file}")
  endif()
  string(REGEX MATCHALL "\t${X87_ARITHMETIC}[lstp]*[ \n]" found "${code}")
  if(found)
    list(REMOVE_DUPLICATES found)
    string(REPLACE "\t" "" found "${found}")
    message(FATAL_ERROR "${file} uses the x87 unit for arithmetic: ${found}")
  endif()
  string(REGEX MATCHALL "\t(mulsd|divsd|addsd|subsd)[ \n]" sse "${code}")
  list(LENGTH sse count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no SSE2 arithmetic found in ${file}: is it disassembled at all?")
  endif()
  get_filename_component(name ${file} NAME)
  message(STATUS "${name}: ${count} SSE2 double operations, no x87 arithmetic")
endforeach()
