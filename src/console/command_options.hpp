// The program's command line read by the platform's own option parser (getopt_long on Unix),
// so that options follow the conventions users know: --name, --name=value, -o value, "--".
#pragma once

#include <string>
#include <vector>

namespace korvelin::console {

/// One option the program takes.
struct OptionSpec {
  const char* longName;  ///< Without the leading "--".
  char shortName;        ///< 0 for none.
  bool takesValue;       ///< The option needs a value.
};

/// What the command line holds: the options in order, the operands, or the first error.
struct CommandOptions {
  struct Given {
    int option;         ///< The index of the option in the specs.
    std::string value;  ///< Its value; empty for an option without one.
  };
  std::vector<Given> given;           ///< The options, in the order typed.
  std::vector<std::string> operands;  ///< The arguments that are no options.
  std::string error;  ///< An unknown option or a missing value, named; empty if none.
};

/// Reads argv against specs.
CommandOptions readCommandOptions(int argc, char* argv[], const std::vector<OptionSpec>& specs);

}  // namespace korvelin::console
