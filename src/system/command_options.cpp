// The command line read with getopt_long, which the C runtimes of both platforms have (glibc,
// mingw-w64), over the arguments the platform gives as UTF-8.
#include "system/command_options.hpp"

#include <getopt.h>

namespace korvelin::system {

CommandOptions readCommandOptions(std::vector<std::string> arguments,
                                  const std::vector<OptionDef>& defs) {
  // getopt_long takes a C argv; it may permute the pointers, never the texts.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  char** argv = pointers.data();

  CommandOptions result;
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // a leading colon tells a missing value from an unknown option
  for (const OptionDef& def : defs) {
    longOptions.push_back(
        {def.longName,
         def.takesValue ? required_argument : def.optionalValue ? optional_argument : no_argument,
         nullptr, 0});
    if (def.shortName != 0) {
      shortOptions += def.shortName;
      if (def.takesValue) shortOptions += ':';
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
      for (const OptionDef& def : defs) {
        // getopt_long refuses "--name=value" for an option without a value as if unknown.
        if (optopt == 0 && equals != std::string::npos && !def.takesValue && !def.optionalValue &&
            word.compare(0, equals, std::string("--") + def.longName) == 0) {
          result.error = "option '--" + std::string(def.longName) + "' takes no value";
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
      for (std::size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].shortName == c) index = static_cast<int>(i);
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

}  // namespace korvelin::system
