# The tests of the Windows build: GoogleTest built with the same cross compiler from its
# sources (Debian's libgtest-dev installs them in /usr/src/googletest), and the unit tests
# built into one program that ctest runs under wine64 (the toolchain file's emulator). The
# tests that need POSIX calls stay with the Unix build; the end-to-end tests of
# korvelin.exe run from the Unix build's harness (KORVELIN_WINDOWS_EXE there).
set(KORVELIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the cross build")
if(NOT EXISTS ${KORVELIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${KORVELIN_GOOGLETEST_SOURCE} (apt-get install libgtest-dev, or set KORVELIN_GOOGLETEST_SOURCE)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${KORVELIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own code is not held to this project's warning flags.
foreach(target IN ITEMS gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()

get_property(unit_tests GLOBAL PROPERTY KORVELIN_UNIT_TESTS)
# The report's save and rescue tests make a full disk with fork and a POSIX file size limit;
# the Win32 file access has its own tests in system/windows.
list(FILTER unit_tests EXCLUDE REGEX "/report/(rescue|write_report)_test\\.cpp$")
add_executable(korvelin_unit_tests
  ${unit_tests}
  day_long_race_test.cpp
  past_a_day_test.cpp
  fuzz_corpus_test.cpp
  spinning_terminal_test.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/targets.cpp)
target_include_directories(korvelin_unit_tests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(korvelin_unit_tests PRIVATE
  korvelin_shell korvelin_meeting korvelin_rmonitor korvelin_boost_headers ${KORVELIN_CONSOLE_PLATFORM} korvelin_test_support gmock
  gtest_main)
target_compile_definitions(korvelin_unit_tests PRIVATE
  KORVELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORVELIN_BUILD_DIR="${PROJECT_BINARY_DIR}")
gtest_discover_tests(korvelin_unit_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 LABELS unit)
