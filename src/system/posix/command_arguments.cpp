// The command line's arguments on Unix: argv as it stands, which a UTF-8 terminal typed as
// UTF-8.
#include "system/command_options.hpp"

namespace korvelin::system {

std::vector<std::string> commandArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace korvelin::system
