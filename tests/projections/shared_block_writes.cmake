# Compiles shared_block_writes.cpp with each KORVAN_WRITE: 0, the writes of a
# set-up, must compile; 1 to 5, each a write through a block's read-only
# name, must fail, and fail on that write.
foreach(write RANGE 0 5)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE_DIR} -DKORVAN_WRITE=${write} ${SOURCE}
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(write EQUAL 0 AND NOT status EQUAL 0)
    message(FATAL_ERROR "the writes of a set-up do not compile:\n${errors}")
  elseif(write GREATER 0 AND status EQUAL 0)
    message(FATAL_ERROR "write ${write} of shared_block_writes.cpp compiles: its block can be written")
  elseif(write GREATER 0 AND NOT errors MATCHES "read-only|const")
    message(FATAL_ERROR "write ${write} fails for another reason than a read-only block:\n${errors}")
  endif()
endforeach()
