# Installation and the Debian package.
#
#   cmake --install build --prefix DIR    DIR/bin/korvan, the manual page and
#                                         DIR/share/doc/korvan (README, examples)
#   cpack -G DEB (in the build folder)    korvan_<version>_<arch>.deb, the same
#                                         files under /usr
include(GNUInstallDirs)

install(TARGETS korvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/korvan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KORVAN maintainers <korvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "survey stations between NAD 83 geodetic positions and state plane coordinates")
set(CPACK_PACKAGE_DESCRIPTION
    "A console program for land surveyors that converts station positions on\n\
the North American Datum of 1983 between geodetic latitude and longitude and\n\
state plane coordinates, with grid convergence and scale factor, one station\n\
at a time or whole files of 80-column field records, and prints its listing\n\
reports through the print spooler.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# lp prints the listings; without it menu choice 3 says so, or KORVAN_PRINTER
# names a device.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
find_program(KORVAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVAN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
