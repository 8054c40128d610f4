# Installation and the Debian package.
#
#   cmake --install build --prefix DIR    DIR/bin/korvan, the manual page and
#                                         DIR/share/doc/korvan (README, copyright,
#                                         changelog, examples)
#   cpack -G DEB (in the build folder)    korvan_<version>_<arch>.deb, the same
#                                         files under /usr
include(GNUInstallDirs)

install(TARGETS korvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' version notes (.comment, .note) serve no one at run time;
# they go, as Debian's dh_strip removes them. The debug information stays
# until a stripped install (`cmake --install --strip`, cpack).
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                        --remove-section=.note
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/korvan\"
                                COMMAND_ERROR_IS_FATAL ANY)")
endif()
# The copyright file, in Debian's machine-readable format, carries the licence.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Debian wants the manual page and the changelog compressed with gzip -9n: at
# the highest level, without the name and time stamp that would make two
# builds of the same sources differ.
find_program(KORVAN_GZIP gzip)

# The manual page names the examples folder under the prefix it is installed
# to. The build folder's copy (doc/korvan.1, for `man -l` and the tests) names
# the configured prefix; the install step writes the page again for the prefix
# it actually installs to (`cmake --install --prefix`, or /usr for cpack).
set(KORVAN_EXAMPLES_DIR ${CMAKE_INSTALL_FULL_DOCDIR}/examples)
configure_file(${PROJECT_SOURCE_DIR}/doc/korvan.1.in ${PROJECT_BINARY_DIR}/doc/korvan.1 @ONLY)
install(CODE "
  set(KORVAN_EXAMPLES_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  # One folder per destination: an install and a cpack run may go on at once.
  string(MD5 korvan_staging \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(korvan_staging \"${PROJECT_BINARY_DIR}/doc/staging-\${korvan_staging}\")
  file(REMOVE_RECURSE \"\${korvan_staging}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/doc/korvan.1.in\" \"\${korvan_staging}/korvan.1\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/CHANGELOG\" \"\${korvan_staging}/changelog\" COPYONLY)
  set(korvan_compressed)
  foreach(page korvan.1 changelog)
    if(EXISTS \"${KORVAN_GZIP}\")
      execute_process(COMMAND \"${KORVAN_GZIP}\" -9n \"\${korvan_staging}/\${page}\"
                      COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND korvan_compressed \"\${korvan_staging}/\${page}.gz\")
    else()
      list(APPEND korvan_compressed \"\${korvan_staging}/\${page}\")
    endif()
  endforeach()
  list(GET korvan_compressed 0 korvan_page)
  list(GET korvan_compressed 1 korvan_changelog)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
       TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES \"\${korvan_page}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\"
       TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES \"\${korvan_changelog}\")
  file(REMOVE_RECURSE \"\${korvan_staging}\")
")

# The package's maintainer: a packager sets KORVAN_MAINTAINER, or the Debian
# variables DEBFULLNAME and DEBEMAIL (EMAIL) that dch and debmake read.
set(korvan_default_maintainer "The KORVAN developers <korvan@example.org>")
if(DEFINED ENV{DEBEMAIL} OR DEFINED ENV{EMAIL})
  set(korvan_mail "$ENV{EMAIL}")
  if(DEFINED ENV{DEBEMAIL})
    set(korvan_mail "$ENV{DEBEMAIL}")
  endif()
  set(korvan_name "The KORVAN developers")
  if(DEFINED ENV{DEBFULLNAME})
    set(korvan_name "$ENV{DEBFULLNAME}")
  endif()
  set(korvan_default_maintainer "${korvan_name} <${korvan_mail}>")
endif()
set(KORVAN_MAINTAINER "${korvan_default_maintainer}"
    CACHE STRING "Name and mail address of the Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORVAN_MAINTAINER}")
# The synopsis says what the program does, under Debian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert survey stations between NAD 83 geodetic and state plane coordinates")
set(CPACK_PACKAGE_DESCRIPTION
    "A console program for land surveyors that converts station positions on\n\
the North American Datum of 1983 between geodetic latitude and longitude and\n\
state plane coordinates, with grid convergence and scale factor, one station\n\
at a time or whole files of 80-column field records, and prints its listing\n\
reports through the print spooler. A command line converts points in\n\
pipelines and runs the batch conversions and the printing from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program goes into the package stripped: no symbol table and no debug
# information, which stay in the build folder's copy.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# lp prints the listings; without it menu choice 3 says so, or KORVAN_PRINTER
# names a device.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
# Depends comes from the program itself: dpkg-shlibdeps reads the libraries it
# is linked with (with the shared C++ runtime, libstdc++6 and libgcc-s1 too).
find_program(KORVAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KORVAN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(KORVAN_STATIC_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# The Python module, where it is built, is a second package, python3-korvan:
# a module for the system's Python 3, which it depends on, beside the
# program, which does not.
if(korvan_python_built)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME korvan)
  # Each package's synopsis is the project's summary, which CPack puts first.
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-korvan)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "")
  # The module is built for one minor version of Python: its ABI.
  set(korvan_python_abi ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})
  math(EXPR korvan_python_next "${Python_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${korvan_python_abi}), python3 (<< ${Python_VERSION_MAJOR}.${korvan_python_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "The Python module korvan converts numpy arrays, lists and pandas columns of\n\
NAD 83 latitudes and longitudes to state plane coordinates, with the grid\n\
convergence and scale factor, and back, in the 125 zones of the korvan\n\
program, by zone code, EPSG code or place, with the program's numbers.")
endif()
include(CPack)
