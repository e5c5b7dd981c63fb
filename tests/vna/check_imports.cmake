# An exe imports only DLLs every Windows has, and of them nothing that
# the command does not already import: the serial port's SetupAPI and
# registry are loaded when `auto` needs them, not imported.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no imports found in ${EXE}: is it read at all?")
endif()
foreach(line ${imports})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOUPPER "${dll}" dll)
  if(NOT dll MATCHES "^(KERNEL32|MSVCRT)\\.DLL$")
    message(FATAL_ERROR "${EXE} imports ${dll}")
  endif()
endforeach()
message(STATUS "${EXE}: ${imports}")
