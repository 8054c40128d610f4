# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): lists every skipped
# test with the reason it gave, from the files the skip paths left in FOLDER.
file(GLOB reasons "${FOLDER}/*")
if(reasons)
  list(SORT reasons)
  set(text "Skipped tests and why:\n")
  foreach(reason IN LISTS reasons)
    file(READ "${reason}" line)
    string(APPEND text "  ${line}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${text}")
endif()
