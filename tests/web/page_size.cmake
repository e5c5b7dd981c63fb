# The page as served, every file of the folder it is published from, holds
# to 128 KiB: what a phone on a slow line downloads before the first
# answer. It was 158,032 bytes before the module was optimised by
# binaryen, the page's files minified, the picture made a PNG and the
# Touchstone reader's power-of-five table computed on the page.
#   cmake -DWEB_DIR=... -P page_size.cmake
set(PAGE_BOUND 131072)
file(GLOB files LIST_DIRECTORIES false ${WEB_DIR}/*)
set(total 0)
set(listing "")
foreach(file ${files})
  file(SIZE ${file} size)
  math(EXPR total "${total} + ${size}")
  get_filename_component(name ${file} NAME)
  string(APPEND listing " ${name} ${size}")
endforeach()
message("page: ${total} bytes in all:${listing}")
if(NOT files)
  message(FATAL_ERROR "no page in ${WEB_DIR}")
endif()
if(total GREATER PAGE_BOUND)
  message(FATAL_ERROR "the page is ${total} bytes, more than ${PAGE_BOUND}")
endif()
