// A stand-in for espeak-ng in the tests: appends each phrase it is asked to say to the file
// that KORVELIN_TEST_SPEECH names, one line each, after the steady clock's milliseconds, the
// voice's options kept in front of the phrase.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
  const char* record = std::getenv("KORVELIN_TEST_SPEECH");
  if (record == nullptr) return 1;
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::string line = std::to_string(now.count());
  for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
  std::ofstream(record, std::ios::app) << line << "\n";
  return 0;
}
