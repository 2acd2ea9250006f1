# toml++, header-only, for the event file: korvelin_toml. Debian's package also holds a shared
# build of it, which the program does not use: the parser is compiled into the one file that
# reads event files. A cross build for Windows must not search the build machine's
# /usr/include as a whole, so the headers are made visible through a generated folder that
# holds nothing but a `toml++` link to them, as for Boost.
add_library(korvelin_toml INTERFACE)
find_path(KORVELIN_TOML_INCLUDE_DIR toml++/toml.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(korvelin_toml_link_dir ${PROJECT_BINARY_DIR}/toml-include)
  file(MAKE_DIRECTORY ${korvelin_toml_link_dir})
  if(NOT EXISTS ${korvelin_toml_link_dir}/toml++)
    file(CREATE_LINK ${KORVELIN_TOML_INCLUDE_DIR}/toml++ ${korvelin_toml_link_dir}/toml++ SYMBOLIC)
  endif()
  target_include_directories(korvelin_toml SYSTEM INTERFACE ${korvelin_toml_link_dir})
else()
  target_include_directories(korvelin_toml SYSTEM INTERFACE ${KORVELIN_TOML_INCLUDE_DIR})
endif()
target_compile_definitions(korvelin_toml INTERFACE TOML_HEADER_ONLY=1)
