// libFuzzer entry point for the reading of a race's length on the command line.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkRaceLength, data, size);
}
