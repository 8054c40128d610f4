# Whole-program checks outside the test executable: the manual page, the
# installed tree, the Debian package and lintian's verdict on it.
set(korvan_dialogue_tests ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME Install.ManualPage
         COMMAND bash ${korvan_dialogue_tests}/manual_test.sh ${PROJECT_BINARY_DIR}/doc/korvan.1
                 ${KORVAN_EXAMPLES_DIR})
add_test(NAME Install.InstalledTree
         COMMAND bash ${korvan_dialogue_tests}/installed_test.sh install ${CMAKE_BINARY_DIR}
                 ${CMAKE_COMMAND})
add_test(NAME Install.DebianPackage
         COMMAND bash ${korvan_dialogue_tests}/installed_test.sh deb ${CMAKE_BINARY_DIR}
                 ${CMAKE_CPACK_COMMAND})
# lintian judges the package as a distribution builds it: optimised, hardened,
# not instrumented.
set(korvan_package_build "$<IF:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,optimised,$<CONFIG>>")
if(korvan_instrumented)
  set(korvan_package_build instrumented)
endif()
add_test(NAME Install.Lintian
         COMMAND bash ${korvan_dialogue_tests}/lintian_test.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_CPACK_COMMAND} ${korvan_package_build})
foreach(test Install.ManualPage Install.InstalledTree Install.DebianPackage Install.Lintian)
  # One at a time: each installs or packages the same build folder, which a
  # loaded machine running them side by side has been seen to fail on.
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                       RESOURCE_LOCK korvan_install
                       ENVIRONMENT "KORVAN_SKIPPED=${korvan_skipped};KORVAN_TEST_NAME=${test}")
endforeach()

# The tools these tests and the real-scheduler printer tests use.
find_program(KORVAN_CUPSD cupsd PATHS /usr/sbin /sbin)
find_program(KORVAN_LPADMIN lpadmin PATHS /usr/sbin /sbin)
find_program(KORVAN_LP lp)
if(NOT (KORVAN_CUPSD AND KORVAN_LPADMIN AND KORVAN_LP))
  list(APPEND korvan_missing_tools "CUPS (cupsd, lpadmin, lp: Debian cups and cups-client)")
endif()
if(NOT EXISTS /usr/lib/cups/filter/texttotext)
  list(APPEND korvan_missing_tools "cups-filters (texttotext, for the text queue)")
endif()
find_program(KORVAN_LINTIAN lintian)
if(NOT KORVAN_LINTIAN)
  list(APPEND korvan_missing_tools "lintian (the package test installs it where it can)")
endif()
find_program(KORVAN_GROFF groff)
find_program(KORVAN_MAN man)
if(NOT (KORVAN_GROFF OR KORVAN_MAN))
  list(APPEND korvan_missing_tools "groff or man")
endif()
find_program(KORVAN_DPKG_DEB dpkg-deb)
if(NOT KORVAN_DPKG_DEB)
  list(APPEND korvan_missing_tools "dpkg-deb")
endif()
