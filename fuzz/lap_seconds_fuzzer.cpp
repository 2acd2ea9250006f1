// libFuzzer entry point for the report's counting of a lap, against its lap line read back.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkLapSeconds, data, size);
}
