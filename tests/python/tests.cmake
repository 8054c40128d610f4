# The Python module's tests, with pytest on the module's interpreter: the
# built module and the built program, whose printed digits they compare.
if(korvan_python_built)
  execute_process(COMMAND ${Python_EXECUTABLE} -c "import pytest, pyproj, pandas"
                  RESULT_VARIABLE korvan_pytest_status OUTPUT_QUIET ERROR_QUIET)
  if(korvan_pytest_status EQUAL 0)
    add_test(NAME Python.Module
             COMMAND ${Python_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(Python.Module PROPERTIES
      ENVIRONMENT "PYTHONPATH=${PROJECT_BINARY_DIR}/python;KORVAN_BINARY=$<TARGET_FILE:korvan>"
      LABELS python TIMEOUT 300)
    add_dependencies(korvan_tests korvan_python)
  else()
    list(APPEND korvan_missing_tools "pytest, pyproj and pandas for ${Python_EXECUTABLE} (the Python tests)")
  endif()
endif()
