# The Python bindings, the module korvan (python/): KORVAN_PYTHON=AUTO builds
# it where pybind11 and numpy are found, and says in one line when it is not built; ON fails
# without them; OFF leaves it out.
# The install folders of the module's package, whichever part of the build
# first asks for them.
include(GNUInstallDirs)

set(KORVAN_PYTHON AUTO CACHE STRING "Build the Python module: ON, OFF or AUTO")
set_property(CACHE KORVAN_PYTHON PROPERTY STRINGS ON OFF AUTO)

# The interpreter the module is for: Python_EXECUTABLE where it is given,
# else the first of python3 on the PATH and /usr/bin/python3 that imports
# numpy and pybind11 (a PATH may lead to an interpreter of its own without
# them).
function(korvan_find_python_for_module result)
  set(candidates ${Python_EXECUTABLE})
  if(NOT Python_EXECUTABLE)
    find_program(korvan_path_python3 NAMES python3 NO_CACHE)
    foreach(candidate IN ITEMS ${korvan_path_python3} /usr/bin/python3)
      if(EXISTS "${candidate}")
        list(APPEND candidates ${candidate})
      endif()
    endforeach()
  endif()
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND ${candidate} -c "import numpy, pybind11; print(pybind11.get_cmake_dir())"
                    RESULT_VARIABLE status OUTPUT_VARIABLE cmake_dir ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
      set(${result} ${candidate} ${cmake_dir} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

set(korvan_python_built OFF)
if(korvan_instrumented AND NOT KORVAN_PYTHON STREQUAL "OFF")
  # The interpreter does not load the sanitizers' runtime first, which an
  # instrumented module needs.
  message(STATUS "Python module not built: a sanitizer or fuzzer build")
elseif(NOT KORVAN_PYTHON STREQUAL "OFF")
  korvan_find_python_for_module(korvan_python_found)
  if(korvan_python_found)
    list(GET korvan_python_found 0 korvan_python_interpreter)
    list(GET korvan_python_found 1 korvan_pybind11_dir)
    set(Python_EXECUTABLE ${korvan_python_interpreter} CACHE FILEPATH "The Python of the module")
    find_package(Python COMPONENTS Interpreter Development.Module QUIET)
    set(PYBIND11_FINDPYTHON ON)
    find_package(pybind11 CONFIG QUIET HINTS ${korvan_pybind11_dir})
  endif()
  if(korvan_python_found AND Python_Development.Module_FOUND AND pybind11_FOUND)
    set(korvan_python_built ON)
    add_subdirectory(python)
  elseif(KORVAN_PYTHON STREQUAL "ON")
    message(FATAL_ERROR "KORVAN_PYTHON=ON needs a Python 3 with its headers, numpy and pybind11 "
                        "(Debian: python3-dev python3-numpy python3-pybind11 pybind11-dev; "
                        "Python_EXECUTABLE names the interpreter)")
  else()
    message(STATUS "Python module not built: no Python 3 with its headers, numpy and pybind11 "
                   "(Debian: python3-dev python3-numpy python3-pybind11 pybind11-dev)")
  endif()
endif()
