# Whole-program checks outside the test executable: the manual page, the
# installed tree, the Debian package and lintian's verdict on it. These are
# the only checks of the package: continuous integration runs them here.
set(korvan_install_tests ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME Install.ManualPage
         COMMAND bash ${korvan_install_tests}/manual_test.sh ${PROJECT_BINARY_DIR}/doc/korvan.1
                 ${KORVAN_EXAMPLES_DIR})
add_test(NAME Install.InstalledTree
         COMMAND bash ${korvan_install_tests}/installed_test.sh install ${CMAKE_BINARY_DIR}
                 ${CMAKE_COMMAND})
# The package is built once, and the package test and lintian take it.
set(korvan_package_dir ${CMAKE_BINARY_DIR}/package)
add_test(NAME Install.Package
         COMMAND bash ${korvan_install_tests}/package_test.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_CPACK_COMMAND} ${korvan_package_dir})
add_test(NAME Install.DebianPackage
         COMMAND bash ${korvan_install_tests}/installed_test.sh deb ${korvan_package_dir})
# lintian judges the package as a distribution builds it: optimised, hardened,
# not instrumented.
set(korvan_package_build "$<IF:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,optimised,$<CONFIG>>")
if(korvan_instrumented)
  set(korvan_package_build instrumented)
endif()
add_test(NAME Install.Lintian
         COMMAND bash ${korvan_install_tests}/lintian_test.sh ${korvan_package_dir}
                 ${korvan_package_build})
set_tests_properties(Install.Package PROPERTIES FIXTURES_SETUP korvan_package)
set_tests_properties(Install.DebianPackage Install.Lintian PROPERTIES FIXTURES_REQUIRED korvan_package)
foreach(test Install.ManualPage Install.InstalledTree Install.Package Install.DebianPackage
             Install.Lintian)
  # One at a time: each installs or packages the same build folder, which a
  # loaded machine running them side by side has been seen to fail on. The
  # label lets the sanitizer builds leave them out (ctest -LE install).
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                       RESOURCE_LOCK korvan_install LABELS install
                       ENVIRONMENT "KORVAN_SKIPPED=${korvan_skipped};KORVAN_TEST_NAME=${test}")
endforeach()

find_program(KORVAN_LINTIAN lintian)
if(NOT KORVAN_LINTIAN)
  list(APPEND korvan_missing_tools "lintian")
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
