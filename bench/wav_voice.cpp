// The benchmark's voice for the first sound: runs espeak-ng on the phrase it is given, with
// the options before it, its WAV taken from espeak-ng's standard output (the bytes that -w
// writes to a file) and kept in the folder KORVELIN_BENCH_WAVS names, one file a phrase. It
// appends a line to the file KORVELIN_TEST_SPEECH names: the steady clock's microseconds when
// it started and when espeak-ng's first samples arrived, the WAV's path, then the arguments.
// With KORVELIN_BENCH_PLAY set it ends only when the phrase would have been played to its end,
// as espeak-ng playing to a sound card does, so that the next phrase waits for it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

long long micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::size_t kHeader = 44;  // espeak-ng's WAV header: the samples follow it

}  // namespace

int main(int argc, char* argv[]) {
  const long long start = micros();
  const char* record = std::getenv("KORVELIN_TEST_SPEECH");
  const char* folder = std::getenv("KORVELIN_BENCH_WAVS");
  if (record == nullptr || folder == nullptr) return 1;
  int out[2];
  if (::pipe(out) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> texts = {"espeak-ng", "--stdout"};
  for (int i = 1; i < argc; ++i) texts.push_back(argv[i]);
  std::vector<char*> arguments;
  for (std::string& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "espeak-ng", &actions, nullptr, arguments.data(), environ) != 0) return 1;
  ::close(out[1]);
  std::string wav;
  long long firstSamples = 0;
  char buffer[65536];
  for (ssize_t count; (count = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    wav.append(buffer, static_cast<std::size_t>(count));
    if (firstSamples == 0 && wav.size() > kHeader) firstSamples = micros();
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string path = std::string(folder) + "/" + std::to_string(start) + ".wav";
  std::ofstream(path, std::ios::binary) << wav;
  std::string line = std::to_string(start) + " " + std::to_string(firstSamples) + " " + path;
  for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
  std::ofstream(record, std::ios::app) << line << "\n";
  if (std::getenv("KORVELIN_BENCH_PLAY") != nullptr && wav.size() > kHeader) {
    // 16-bit mono at the header's rate of samples.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned long long>(static_cast<unsigned char>(wav[at])); };
    const unsigned long long rate = byte(24) | byte(25) << 8 | byte(26) << 16 | byte(27) << 24;
    const auto length = std::chrono::microseconds((wav.size() - kHeader) / 2 * 1000000 / (rate == 0 ? 22050 : rate));
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(firstSamples)) + length);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
