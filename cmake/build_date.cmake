# Writes build_date.h with today's date, or the date of SOURCE_DATE_EPOCH
# when it is set, so two builds of one commit can be byte-identical.
# The file is only rewritten when the date changes.
string(TIMESTAMP date "%Y-%m-%d" UTC)
set(content "#define VANTREL_BUILD_LINE \"Build: ${date}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUT} "${content}")
endif()
