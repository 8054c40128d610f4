# The shared blocks are read through const names: a write elsewhere than in
# their set-up must not compile, which only a compiler run can show.
add_test(NAME SharedBlocks.WritesOutsideTheSetUpDoNotCompile
         COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
                 -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/shared_block_writes.cpp
                 -P ${CMAKE_CURRENT_LIST_DIR}/shared_block_writes.cmake)
