// korvelin-speak's delay: from a press written to the journal to its phrase handed to the
// speech program, over 200 presses of eight cars, printed as figures. The speech program is a
// stand-in that writes down the steady clock when it is started, which every process shares.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/child_process.hpp"

namespace fs = std::filesystem;

namespace {

long long micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string timeOfDay(double clock) {
  const int hundredths = static_cast<int>(clock * 100 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", hundredths / 360000, hundredths / 6000 % 60,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

void append(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

}  // namespace

int main(int argc, char* argv[]) {
  int presses = 200;
  int gapMs = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--presses") presses = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--gap-ms") gapMs = std::atoi(argv[i + 1]);
  }
  const fs::path folder = fs::temp_directory_path() / ("korvelin-speak-bench-" + std::to_string(micros()));
  fs::create_directories(folder);
  const fs::path journal = folder / "korvelin-journal-20261225-100000.txt";
  const fs::path record = folder / "said.txt";
  std::string header = "korvelin-journal 3\n10:00:00.00 setup metric 1";
  for (int car = 0; car < 8; ++car) header += " \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00    \"";
  header += " practice\n10:00:00.00 start 36000\n";
  append(journal, header);

  ::setenv("KORVELIN_TEST_SPEECH", record.c_str(), 1);
  std::string error;
  auto speaker = korvelin::system::startChildProcess(
      KORVELIN_SPEAK_BINARY, {"--speech-program", KORVELIN_BENCH_VOICE, "--max-wait", "10"}, &error);
  if (!speaker) {
    std::fprintf(stderr, "korvelin_speak_bench: %s\n", error.c_str());
    return 1;
  }
  speaker->giveInput("journal " + journal.string() + "\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::vector<long long> written;
  std::vector<int> cars;
  for (int i = 0; i < presses; ++i) {
    const int car = i % 8 + 1;
    const double clock = 36001 + i * 0.25;
    char line[64];
    std::snprintf(line, sizeof line, " press %d %.2f\n", car, clock);
    written.push_back(micros());
    cars.push_back(car);
    append(journal, timeOfDay(clock) + line);
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // Each phrase said, in order, its presses taken by their car, one after the other.
  std::vector<double> delays;
  std::size_t next = 0;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    const long long at = std::stoll(line.substr(0, line.find(' ')));
    const std::string phrase = line.substr(line.find('[') + 1);
    std::size_t parts = 1 + static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ';'));
    for (; parts > 0 && next < written.size(); --parts, ++next) delays.push_back((at - written[next]) / 1000.0);
  }
  speaker.reset();
  fs::remove_all(folder);
  if (delays.empty()) {
    std::fprintf(stderr, "korvelin_speak_bench: nothing was said\n");
    return 1;
  }
  std::sort(delays.begin(), delays.end());
  const auto at = [&](double q) { return delays[std::min(delays.size() - 1, static_cast<std::size_t>(q * delays.size()))]; };
  std::printf("presses %d (eight cars, one every %d ms), said %zu\n", presses, gapMs, delays.size());
  std::printf("press to phrase handed to the speech program: p50 %.1f ms  p99 %.1f ms  max %.1f ms\n",
              at(0.5), at(0.99), delays.back());
  return 0;
}
