# The fault-injecting writev that the tests of short and interrupted writes
# preload into the program: a small shared library of its own.
add_library(korvan_short_writes MODULE ${CMAKE_CURRENT_LIST_DIR}/../support/short_writes.cpp)
target_link_libraries(korvan_short_writes PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(korvan_tests PRIVATE
  KORVAN_SHORT_WRITES="$<TARGET_FILE:korvan_short_writes>")
add_dependencies(korvan_tests korvan_short_writes)
