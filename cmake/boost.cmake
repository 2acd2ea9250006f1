# Boost's headers: korvelin_boost_headers for Boost.JSON (header-only, its compiled part built
# once by src/page/boost_json.cpp), and korvelin_boost for Boost.Asio and Boost.Beast in
# korvelin-live. A native build takes Debian's Boost through its CMake package. A cross build
# for Windows must not search the build machine's /usr/include as a whole, so the headers are
# made visible through a generated folder that holds nothing but a `boost` link to them.
add_library(korvelin_boost_headers INTERFACE)
add_library(korvelin_boost INTERFACE)
target_link_libraries(korvelin_boost INTERFACE korvelin_boost_headers)
if(CMAKE_CROSSCOMPILING)
  find_path(KORVELIN_BOOST_INCLUDE_DIR boost/beast.hpp PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(korvelin_boost_link_dir ${PROJECT_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${korvelin_boost_link_dir})
  if(NOT EXISTS ${korvelin_boost_link_dir}/boost)
    file(CREATE_LINK ${KORVELIN_BOOST_INCLUDE_DIR}/boost ${korvelin_boost_link_dir}/boost SYMBOLIC)
  endif()
  target_include_directories(korvelin_boost_headers SYSTEM INTERFACE ${korvelin_boost_link_dir})
else()
  find_package(Boost 1.75 REQUIRED CONFIG COMPONENTS headers)
  target_link_libraries(korvelin_boost_headers INTERFACE Boost::headers)
endif()
# No deprecated interfaces, and one thread: the server runs on one io_context.
target_compile_definitions(korvelin_boost INTERFACE BOOST_ASIO_NO_DEPRECATED)
if(WIN32)
  # Windows 7's socket interfaces, which Asio needs named.
  target_compile_definitions(korvelin_boost INTERFACE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN)
  target_link_libraries(korvelin_boost INTERFACE ws2_32 mswsock)
endif()
