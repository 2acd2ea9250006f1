// libFuzzer entry point for the run journal's reader.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return korvelin::fuzz::runTarget(korvelin::fuzz::checkJournalReader, data, size);
}
