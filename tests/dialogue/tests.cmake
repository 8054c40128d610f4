# Whole-program checks outside the test executable: the manual page, the
# installed tree and the Debian package.
set(korvan_dialogue_tests ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME Install.ManualPage
         COMMAND bash ${korvan_dialogue_tests}/manual_test.sh ${PROJECT_SOURCE_DIR}/doc/korvan.1)
add_test(NAME Install.InstalledTree
         COMMAND bash ${korvan_dialogue_tests}/installed_test.sh install ${CMAKE_BINARY_DIR}
                 ${CMAKE_COMMAND})
add_test(NAME Install.DebianPackage
         COMMAND bash ${korvan_dialogue_tests}/installed_test.sh deb ${CMAKE_BINARY_DIR}
                 ${CMAKE_CPACK_COMMAND})
set_tests_properties(Install.ManualPage Install.InstalledTree Install.DebianPackage
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
