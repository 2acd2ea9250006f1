// The program's command line, read with getopt_long on every platform so that options follow
// the conventions users know: --name, --name=value, -o value, "--".
#pragma once

#include <string>
#include <vector>

namespace korvelin::system {

/// One option the program takes.
struct OptionDef {
  const char* longName;  ///< Without the leading "--".
  char shortName;        ///< 0 for none.
  bool takesValue;       ///< The option needs a value.
  bool optionalValue = false;  ///< A long option that may take one, as --name=value.
};

/// What the command line holds: the options in order, the operands, or the first error.
struct CommandOptions {
  struct Given {
    int option;         ///< The index of the option in the definitions.
    std::string value;  ///< Its value; empty for an option without one.
  };
  std::vector<Given> given;           ///< The options, in the order typed.
  std::vector<std::string> operands;  ///< The arguments that are no options.
  std::string error;  ///< An unknown option or a missing value, named; empty if none.
};

/// The arguments of main as the user typed them, in UTF-8 like every name the program hands to
/// files.hpp: argv itself on Unix, the C runtime's UTF-16 arguments converted on Windows.
std::vector<std::string> commandArguments(int argc, char* argv[]);

/// Reads the arguments (the program's name first) against the option definitions with getopt_long.
CommandOptions readCommandOptions(std::vector<std::string> arguments,
                                  const std::vector<OptionDef>& defs);

}  // namespace korvelin::system
