// libFuzzer entry point for the report's reading of lap lines.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkLapSeconds, data, size);
}
