# Cross-builds korvelin.exe for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win -j"$(nproc)"
#
# The tests built here run under wine64 (cmake/wine-run.sh), which ctest starts for them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix-threads variant: GCC 12's standard library has std::mutex and
# std::condition_variable, which GoogleTest needs, only there; its winpthread is linked in.
set(korvelin_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${korvelin_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${korvelin_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${korvelin_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${korvelin_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy: the C and C++ runtimes are linked in, so no DLL has to sit beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
