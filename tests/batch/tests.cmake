# The batch goldens are made by tools/make_batch_golden.py from PROJ. Where
# PROJ's programs and Python are at hand, a test remakes them and fails if a
# committed fixture no longer matches its generator.
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(KORVAN_CS2CS cs2cs)
find_program(KORVAN_PROJ proj)
find_program(KORVAN_INVPROJ invproj)
if(Python3_Interpreter_FOUND AND KORVAN_CS2CS AND KORVAN_PROJ AND KORVAN_INVPROJ)
  add_test(NAME batch_goldens_match_proj
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_batch_golden.py --check)
else()
  list(APPEND korvan_missing_tools "PROJ's cs2cs, proj and invproj with Python 3")
endif()
