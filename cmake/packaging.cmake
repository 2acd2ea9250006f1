# The install rules and the packages: on Unix the manual page and the Debian package, on
# Windows the ZIP archive. The Debian package holds exactly what `cmake --install` puts under
# the prefix: bin/korvelin, bin/korvelin-live and bin/korvelin-speak, their manual pages in share/man/man1/ and,
# in share/doc/korvelin/, README.md, JOURNAL.md, STANDINGS-JSON.md, the copyright file and the
# changelog. Build it with `cpack -G DEB` in
# the build directory or with the `package` target.

# Manual pages are installed compressed, as Debian keeps them; -n leaves the name and time
# out of the gzip header, so the same page always gives the same bytes.
find_program(KORVELIN_GZIP gzip REQUIRED)
set(korvelin_man_pages)
foreach(page IN ITEMS korvelin korvelin-live korvelin-speak)
  set(korvelin_man_page ${PROJECT_BINARY_DIR}/man/${page}.1)
  add_custom_command(
    OUTPUT ${korvelin_man_page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${korvelin_man_page}
    COMMAND ${KORVELIN_GZIP} -9 -n -f ${korvelin_man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND korvelin_man_pages ${korvelin_man_page}.gz)
endforeach()
add_custom_target(korvelin_man_page ALL DEPENDS ${korvelin_man_pages})
install(FILES ${korvelin_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The maintainer and the homepage come from the maker's settings in the code, so that a
# distributor changes them in one place.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/frame/maker.hpp korvelin_maker_lines
     REGEX "^inline constexpr std::string_view k[A-Za-z]+ = \"[^\"]*\";")
foreach(line IN LISTS korvelin_maker_lines)
  if(line MATCHES "(k[A-Za-z]+) = \"([^\"]*)\"")
    set(korvelin_maker_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(setting IN ITEMS kName kEmailHome kWebHome)
  if(NOT korvelin_maker_${setting})
    message(FATAL_ERROR "src/frame/maker.hpp has no ${setting} for the package's control fields")
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_VENDOR "${korvelin_maker_kName}")
set(CPACK_PACKAGE_CONTACT "${korvelin_maker_kName} <${korvelin_maker_kEmailHome}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${korvelin_maker_kWebHome}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lap timer for kart races in a text terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "One operator at the track watches up to eight cars and presses one function\n"
  "key per car (F1 to F8) each time that car crosses the line. F9 starts a run\n"
  "and F10 ends it. The program times every lap from the clock, shows each\n"
  "car's laps and its running lap on an 80x25 text screen, and writes a\n"
  "plain-text report with each car's total, fastest, slowest and average lap\n"
  "and the speeds in mph or km/h.\n"
  "korvelin-live serves the live standings, a lap chart and the lap times to the\n"
  "phones at the track as a self-contained web page.\n"
  "korvelin-speak says the presses, flags and finish aloud through espeak-ng.")
# The voice is the system's own program, started only with --speak.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")

# Debian's changelog of a native package, with the maintainer from the maker's settings; -n
# keeps the name and time out of the gzip header, as for the manual page.
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${KORVELIN_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(korvelin_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# dpkg-shlibdeps (Debian's dpkg-dev) works out the libraries and their lowest versions from
# the binary itself, and CPack needs `file` to find the binary. Without them the package names
# the libraries that the binary is linked with, without versions.
find_program(KORVELIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KORVELIN_FILE file)
if(KORVELIN_DPKG_SHLIBDEPS AND KORVELIN_FILE)
  set(korvelin_shlibdeps_default ON)
else()
  set(korvelin_shlibdeps_default OFF)
endif()
option(KORVELIN_DEB_SHLIBDEPS "Let dpkg-shlibdeps work out the Debian package's dependencies"
       ${korvelin_shlibdeps_default})
if(KORVELIN_DEB_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  message(STATUS "Debian package: dependencies from dpkg-shlibdeps")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
  if(KORVELIN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC links its sanitizer runtimes as shared libraries (GCC 12's: libasan8, libubsan1).
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libasan8, libubsan1")
  endif()
  message(STATUS "Debian package: declared dependencies (dpkg-shlibdeps adds versions)")
endif()

include(CPack)
