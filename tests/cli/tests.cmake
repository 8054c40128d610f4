# The command-line examples of the README and the manual page, run as they
# stand; and the zone areas table checked against PROJ's EPSG database where
# projinfo is at hand.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME cli_examples_run_as_documented
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/examples_test.py
                   $<TARGET_FILE_DIR:korvan> ${PROJECT_SOURCE_DIR}/examples
                   ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_BINARY_DIR}/doc/korvan.1)
  find_program(KORVAN_PROJINFO projinfo)
  if(KORVAN_PROJINFO)
    add_test(NAME zone_areas_match_epsg
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/zone_areas.py --check)
  else()
    message(STATUS "No projinfo: the check of the zone areas against EPSG is skipped")
  endif()
else()
  message(STATUS "No Python: the command-line examples are not run")
endif()

# PointForms.GeoJsonLoadsInGdal reads the GeoJSON output back with ogrinfo.
find_program(KORVAN_OGRINFO ogrinfo)
if(NOT KORVAN_OGRINFO)
  list(APPEND korvan_missing_tools "GDAL's ogrinfo (Debian gdal-bin)")
endif()
