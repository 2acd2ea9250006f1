// libFuzzer entry point for the terminal's key decoder.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkKeyDecoder, data, size);
}
