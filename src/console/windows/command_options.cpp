// The command line on Windows: the arguments as the console typed them, in UTF-16 from the C
// runtime, turned into UTF-8, then read with mingw-w64's getopt_long as on Unix. The char argv
// of main is in the ANSI code page, which cannot hold every name a user may type.
#include "console/command_options.hpp"

#include <fcntl.h>
#include <getopt.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

// The C runtime's wide arguments (msvcrt.dll), without shell32, whose user32 would keep log-off
// and shutdown from the console control handler.
struct WideStartupInfo {
  int newMode;
};
extern "C" __declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv,
                                                            wchar_t*** environment,
                                                            int expandWildcards,
                                                            WideStartupInfo* startup);

namespace korvelin::console {
namespace {

std::string utf8Of(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

// The UTF-8 arguments; the given ones when the runtime's wide arguments do not match them.
std::vector<std::string> utf8Arguments(int argc, char* argv[]) {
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

CommandOptions readCommandOptions(int argc, char* argv[], const std::vector<OptionSpec>& specs) {
  // The arguments as typed, in UTF-8 like every name the program hands to files.hpp.
  std::vector<std::string> utf8 = utf8Arguments(argc, argv);
  std::vector<char*> arguments;
  for (std::string& argument : utf8) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  argv = arguments.data();

  CommandOptions result;
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // a leading colon tells a missing value from an unknown option
  for (const OptionSpec& spec : specs) {
    longOptions.push_back(
        {spec.longName, spec.takesValue ? required_argument : no_argument, nullptr, 0});
    if (spec.shortName != 0) {
      shortOptions += spec.shortName;
      if (spec.takesValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0;  // glibc: 0 starts afresh, for a second reading in the same process
  for (;;) {
    int index = -1;
    const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), &index);
    if (c == -1) break;
    const char* typed = argv[optind - 1];
    if (c == '?') {
      const std::string word = typed;
      const std::size_t equals = word.find('=');
      for (const OptionSpec& spec : specs) {
        // getopt_long refuses "--name=value" for an option without a value as if unknown.
        if (optopt == 0 && equals != std::string::npos && !spec.takesValue &&
            word.compare(0, equals, std::string("--") + spec.longName) == 0) {
          result.error = "option '--" + std::string(spec.longName) + "' takes no value";
          return result;
        }
      }
      result.error = optopt != 0
                         ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                         : "unknown option '" + word + "'";
      return result;
    }
    if (c == ':') {
      result.error = std::string("option '") + typed + "' needs a value";
      return result;
    }
    if (c != 0) {
      for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].shortName == c) index = static_cast<int>(i);
      }
    }
    if (index < 0) {
      result.error = std::string("unknown option '") + typed + "'";
      return result;
    }
    result.given.push_back({index, optarg != nullptr ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) result.operands.emplace_back(argv[i]);
  return result;
}

}  // namespace korvelin::console
