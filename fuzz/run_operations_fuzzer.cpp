// libFuzzer entry point for random operations on one run: its journal, standings and sheet.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkRunOperations, data, size);
}
