# The layout engine's differential test against a Fortran runtime: a small
# Fortran program applies the case table in fortran/ with the runtime's own
# formatted I/O, and layout_fortran_test.cpp compares the engine with it.
# Without a Fortran compiler the test is still built and reports a skip.
include(CheckLanguage)
check_language(Fortran)
if(CMAKE_Fortran_COMPILER)
  enable_language(Fortran)
  add_executable(korvan_fortran_io ${CMAKE_CURRENT_LIST_DIR}/fortran/fortran_io.f90)
  # A comma that ends a numeric input field is a GNU extension to Fortran;
  # built with -Wpedantic, the runtime would warn about it on every such read.
  get_target_property(korvan_fortran_io_options korvan_fortran_io COMPILE_OPTIONS)
  list(REMOVE_ITEM korvan_fortran_io_options -Wpedantic)
  set_target_properties(korvan_fortran_io PROPERTIES COMPILE_OPTIONS "${korvan_fortran_io_options}")
  target_compile_definitions(korvan_tests PRIVATE
    KORVAN_FORTRAN_IO="$<TARGET_FILE:korvan_fortran_io>")
  add_dependencies(korvan_tests korvan_fortran_io)
else()
  list(APPEND korvan_missing_tools "a Fortran compiler")
endif()
