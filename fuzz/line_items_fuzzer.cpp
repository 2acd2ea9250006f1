// libFuzzer entry point for the text and number items of line input.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkLineItems, data, size);
}
