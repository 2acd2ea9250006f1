// korvelin_press_timing: how far a press's clock value lies from the moment its key arrived,
// with the journal's sync slowed to 0, 50 and 150 ms (a shim preloaded into the program), for
// the program of this build and, side by side in the same run, any other build of it named on
// the command line. Prints a Markdown table.
//
//   korvelin_press_timing [--pairs N] [--program NAME=PATH]...
//
// Each pair is car 1's key, which completes a lap and so writes a journal line that the next
// wait asks to be synced, and car 2's key 20 ms later, while that sync is under way. The error
// of a press is its clock value in the journal less the time of day at which the bench wrote
// its key: the clock gives whole hundredths, so a perfect timer's error lies between -10 and
// 0 ms, and anything above 0 is time the press waited before its clock was read.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/pty_session.hpp"

namespace {

namespace fs = std::filesystem;
using korvelin::e2e::PtySession;

constexpr double kPatience = 15;

// The time of day in UTC, in seconds: the clock the program is run with.
double timeOfDayNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec % 86400) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string journalText(const std::string& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return {};
}

// Every press's clock value, in the order written.
std::vector<double> pressClocks(const std::string& text) {
  std::vector<double> clocks;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string time, word;
    int car = 0;
    double clock = 0;
    if (fields >> time >> word >> car >> clock && word == "press") clocks.push_back(clock);
  }
  return clocks;
}

bool waitForRow(PtySession& session, int row, const std::string& text) {
  return session.waitUntil([&] { return session.rowText(row).find(text) != std::string::npos; },
                           kPatience);
}

struct Errors {
  std::vector<double> all;     // every press, in ms
  std::vector<double> during;  // car 2's presses, which come during a sync
  bool failed = false;
};

Errors measure(const std::string& program, int syncMs, int pairs) {
  Errors errors;
  PtySession::Options options;
  options.command = {program};
  options.environment = {{"LD_PRELOAD", KORVELIN_SLOW_SYNC_SHIM},
                         {"KORVELIN_SLOW_SYNC_MS", std::to_string(syncMs)},
                         {"TZ", "UTC"}};
  PtySession session(options);
  if (!waitForRow(session, 10, "ENTER 'm' FOR METRIC")) return {{}, {}, true};
  session.send("m\r");
  if (!waitForRow(session, 22, "QUIT")) return {{}, {}, true};
  session.send("2");
  if (!waitForRow(session, 22, "CONTINUE")) return {{}, {}, true};
  session.send("9");
  if (!waitForRow(session, 25, "10Quit")) return {{}, {}, true};
  session.sendKey("F9");
  if (!session.waitUntil([&] { return session.rowText(25).find("Initiz") == std::string::npos; },
                         kPatience))
    return {{}, {}, true};
  std::vector<double> sent;
  for (int i = 0; i <= pairs; ++i) {
    sent.push_back(timeOfDayNow());
    session.sendKey("F1");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sent.push_back(timeOfDayNow());
    session.sendKey("F2");
    // Long enough for the slowest sync to end before the next pair.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  std::vector<double> clocks;
  session.waitUntil(
      [&] {
        clocks = pressClocks(journalText(session.directory()));
        return clocks.size() == sent.size();
      },
      kPatience);
  session.sendKey("F10");
  if (clocks.size() != sent.size()) return {{}, {}, true};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const double ms = (clocks[i] - sent[i]) * 1000;
    errors.all.push_back(ms);
    // The first pair comes before any lap, so before any sync.
    if (i % 2 == 1 && i > 1) errors.during.push_back(ms);
  }
  return errors;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

double worst(const std::vector<double>& values) {
  double most = 0;
  for (double v : values) most = std::max(most, std::fabs(v));
  return most;
}

double lowest(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

double highest(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 40;
  std::vector<std::pair<std::string, std::string>> programs = {{"this build", KORVELIN_BINARY}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pairs" && i + 1 < argc) {
      pairs = std::atoi(argv[++i]);
    } else if (arg == "--program" && i + 1 < argc) {
      const std::string named = argv[++i];
      const std::size_t equals = named.find('=');
      if (equals == std::string::npos) return 2;
      programs.emplace_back(named.substr(0, equals), named.substr(equals + 1));
    } else {
      std::fprintf(stderr, "usage: %s [--pairs N] [--program NAME=PATH]...\n", argv[0]);
      return 2;
    }
  }
  if (pairs < 1) return 2;

  std::printf("| Sync | Program | Presses | Error, median | Error, lowest / p99 / highest | "
              "Worst, either way | Car 2 (during the sync): median / highest |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  for (const int syncMs : {0, 50, 150}) {
    for (const auto& [name, path] : programs) {
      const Errors e = measure(path, syncMs, pairs);
      if (e.failed) {
        std::printf("| %d ms | %s | the run failed | | | | |\n", syncMs, name.c_str());
        continue;
      }
      std::printf("| %d ms | %s | %zu | %.1f ms | %.1f / %.1f / %.1f ms | %.1f ms | %.1f / %.1f ms |\n",
                  syncMs, name.c_str(), e.all.size(), percentile(e.all, 0.5), lowest(e.all),
                  percentile(e.all, 0.99), highest(e.all), worst(e.all),
                  percentile(e.during, 0.5), highest(e.during));
      std::fflush(stdout);
    }
  }
  std::printf("\nError: the press's clock value less the time of day at which its key was "
              "written to the terminal; the clock's hundredths alone put it between -10 and 0 ms. "
              "Goal: under 10 ms either way at every sync time.\n");
  return 0;
}
