# The command-line examples of the README and the manual page, run as they
# stand; and the zone areas table, and the EPSG codes of NAD83's realizations
# as korvan zones --epsg lists them, checked against PROJ's EPSG database where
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
    add_test(NAME epsg_codes_match_epsg
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/epsg_codes.py --check
                     $<TARGET_FILE:korvan>)
  else()
    message(STATUS "No projinfo: the checks of the zone areas and EPSG codes against EPSG are skipped")
  endif()
else()
  message(STATUS "No Python: the command-line examples are not run")
endif()

# The bash completion, sourced by bash and asked as bash asks it.
add_test(NAME cli_bash_completion
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh ${KORVAN_COMPLETION}
                 $<TARGET_FILE:korvan>)
# PointForms.GeoJsonLoadsInGdal reads the GeoJSON output back with ogrinfo.
find_program(KORVAN_OGRINFO ogrinfo)
if(NOT KORVAN_OGRINFO)
  list(APPEND korvan_missing_tools "GDAL's ogrinfo (Debian gdal-bin)")
endif()
