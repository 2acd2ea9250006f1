// korvelin-speak's delay: from a press written to the journal to its phrase handed to the
// speech program, over 200 presses of eight cars, printed as figures. The speech program is a
// stand-in that writes down the steady clock when it is started, which every process shares.
// With --first-sound the stand-in runs espeak-ng itself and keeps each phrase's WAV: the first
// sound of a press is then when espeak-ng's first samples came out, plus the WAV's silence
// before its first sample above a threshold, which a sound card would play first. With --play
// each phrase also takes as long as it would to play, so that presses wait behind it: the
// queue then drops and merges as it does beside a loudspeaker.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A sample louder than this (about -30 dBFS) is sound; espeak-ng's silence is 0.
constexpr int kSoundThreshold = 1000;

// The milliseconds of a 16-bit mono WAV before its first sample above the threshold; -1 when
// it has none, or is no such WAV.
double leadingSilenceMs(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(wav[at])); };
  const std::size_t data = wav.find("data", 12);
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return -1;
  const unsigned rate = byte(24) | byte(25) << 8 | byte(26) << 16 | byte(27) << 24;
  if (rate == 0 || (byte(34) | byte(35) << 8) != 16) return -1;
  for (std::size_t at = data + 8; at + 1 < wav.size(); at += 2) {
    const auto sample = static_cast<std::int16_t>(byte(at) | byte(at + 1) << 8);
    if (std::abs(static_cast<int>(sample)) > kSoundThreshold) return (at - data - 8) / 2 * 1000.0 / rate;
  }
  return -1;
}

// The cars a phrase names as presses: "car three, fifty-eight two; car one" or a burst said as
// the cars only, "cars three, one, two". The cars have no names, so each is its number's word.
std::vector<int> carsSaid(const std::string& phrase) {
  static const std::vector<std::string> kWords = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  const auto number = [](const std::string& word) {
    const auto found = std::find(kWords.begin(), kWords.end(), word);
    return found == kWords.end() ? 0 : static_cast<int>(found - kWords.begin()) + 1;
  };
  std::vector<int> cars;
  const bool burst = phrase.rfind("cars ", 0) == 0;
  const char separator = burst ? ',' : ';';
  std::size_t from = burst ? 5 : 0;
  while (from <= phrase.size()) {
    std::size_t to = phrase.find(separator, from);
    if (to == std::string::npos) to = phrase.size();
    std::string part = phrase.substr(from, to - from);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (!burst) {
      // "car three, fifty-eight two": the word between "car " and the comma, if any.
      const std::size_t comma = part.find(',');
      part = part.rfind("car ", 0) == 0 ? part.substr(4, comma == std::string::npos ? comma : comma - 4) : "";
    }
    if (const int car = number(part); car != 0) cars.push_back(car);
    from = to + 1;
  }
  return cars;
}

// The figures of a list of milliseconds: p50, p99 and the largest.
std::string figures(std::vector<double> values) {
  if (values.empty()) return "none";
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))]; };
  char text[96];
  std::snprintf(text, sizeof text, "p50 %.1f ms  p99 %.1f ms  max %.1f ms", at(0.5), at(0.99), values.back());
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  int presses = 200;
  int gapMs = 100;
  bool firstSound = false;
  bool play = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--first-sound") firstSound = true;
    if (option == "--play") firstSound = play = true;
    if (option == "--presses" && i + 1 < argc) presses = std::atoi(argv[++i]);
    if (option == "--gap-ms" && i + 1 < argc) gapMs = std::atoi(argv[++i]);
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
  const fs::path wavs = folder / "wavs";
  fs::create_directories(wavs);
  ::setenv("KORVELIN_BENCH_WAVS", wavs.c_str(), 1);
  if (play) ::setenv("KORVELIN_BENCH_PLAY", "1", 1);
  std::string error;
  // Played to its end, each phrase holds the next back, as a sound card does, and the queue
  // keeps its own limit; otherwise nothing waits long enough to be dropped.
  std::vector<std::string> arguments = {"--speech-program", firstSound ? KORVELIN_BENCH_WAV_VOICE : KORVELIN_BENCH_VOICE};
  if (!play) arguments.insert(arguments.end(), {"--max-wait", "10"});
  auto speaker = korvelin::system::startChildProcess(KORVELIN_SPEAK_BINARY, arguments, &error);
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
  std::this_thread::sleep_for(std::chrono::milliseconds(play ? 5000 : 1000));

  // Each phrase's presses found by the cars it names: a car's press said is its latest written
  // before the phrase, and its presses before that one were dropped, never to be said.
  std::vector<double> delays;
  std::vector<double> sounds;
  std::vector<double> starts;
  std::vector<double> silences;
  std::vector<bool> taken(written.size(), false);
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long long at = 0;
    long long samples = 0;
    std::string wav;
    fields >> at;
    if (firstSound) fields >> samples >> wav;
    const std::string phrase = line.substr(line.rfind('[') + 1);
    const std::vector<int> named = carsSaid(phrase.substr(0, phrase.size() - 1));
    double sound = 0;
    if (firstSound) {
      const double silence = leadingSilenceMs(wav);
      if (silence < 0) {
        std::fprintf(stderr, "korvelin_speak_bench: no sound in %s\n", wav.c_str());
        return 1;
      }
      starts.push_back((samples - at) / 1000.0);
      silences.push_back(silence);
      sound = samples / 1000.0 + silence;
    }
    for (int car : named) {
      std::size_t press = written.size();
      for (std::size_t i = 0; i < written.size() && written[i] < at; ++i)
        if (cars[i] == car && !taken[i]) press = i;
      if (press == written.size()) continue;
      for (std::size_t i = 0; i <= press; ++i)
        if (cars[i] == car) taken[i] = true;
      delays.push_back((at - written[press]) / 1000.0);
      if (firstSound) sounds.push_back(sound - written[press] / 1000.0);
    }
  }
  speaker.reset();
  fs::remove_all(folder);
  if (delays.empty()) {
    std::fprintf(stderr, "korvelin_speak_bench: nothing was said\n");
    return 1;
  }
  std::printf("presses %d (eight cars, one every %d ms), said %zu, dropped %zu\n", presses, gapMs, delays.size(),
              written.size() - delays.size());
  std::printf("press to phrase handed to the speech program: %s\n", figures(delays).c_str());
  if (firstSound) {
    std::printf("press to first sound%s: %s\n", play ? " (each phrase played to its end)" : "",
                figures(sounds).c_str());
    std::printf("  espeak-ng's start to its first samples, a phrase: %s\n", figures(starts).c_str());
    std::printf("  silence before the first sample above %d, a phrase: %s\n", kSoundThreshold,
                figures(silences).c_str());
  }
  return 0;
}
