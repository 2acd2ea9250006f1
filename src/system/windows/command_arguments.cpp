// The command line's arguments on Windows: as the console typed them, in UTF-16 from the C
// runtime, turned into UTF-8 for the getopt_long reading that both platforms share. The char argv
// of main is in the ANSI code page, which cannot hold every name a user may type.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "system/command_options.hpp"

// The C runtime's wide arguments (msvcrt.dll), without shell32, whose user32 would keep log-off
// and shutdown from the console control handler.
struct WideStartupInfo {
  int newMode;
};
extern "C" __declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv,
                                                            wchar_t*** environment,
                                                            int expandWildcards,
                                                            WideStartupInfo* startup);

namespace korvelin::system {
namespace {

std::string utf8Of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

}  // namespace

// The UTF-8 arguments; the given ones when the runtime's wide arguments do not match them.
std::vector<std::string> commandArguments(int argc, char* argv[]) {
  int wideCount = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  WideStartupInfo startup{0};
  std::vector<std::string> arguments;
  if (__wgetmainargs(&wideCount, &wide, &environment, 0, &startup) >= 0 && wide != nullptr &&
      wideCount == argc) {
    for (int i = 0; i < argc; ++i) arguments.push_back(utf8Of(wide[i]));
  } else {
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
  }
  return arguments;
}

namespace {

// Standard output and error in binary mode from the start, as on Unix: the report and the CSV
// that the command line prints already end their lines in CR LF, which a text stream would
// turn into CR CR LF. Set up before main, since every start of the program reads its command
// line through this file.
struct BinaryStandardStreams {
  BinaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
};
const BinaryStandardStreams kBinaryStandardStreams;

}  // namespace

}  // namespace korvelin::system
