// libFuzzer entry point for the reading of race control's decisions file.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkDecisions, data, size);
}
