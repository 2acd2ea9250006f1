// Measures the real program in a pseudo-terminal and prints the figures: the CPU time it uses
// while idle in the main menu, and the time from a key's bytes to the screen showing its effect.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_session.hpp"

using korvelin::e2e::PtySession;

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void printFigures(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("%-44s n=%zu  median %.3f ms  mean %.3f ms  min %.3f ms  max %.3f ms\n", what,
              ms.size(), ms[ms.size() / 2], sum / static_cast<double>(ms.size()), ms.front(),
              ms.back());
}

// Time on the CPU in seconds from the scheduler's own count, finer than stat's clock ticks.
double schedSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long nanos = -1;
  in >> nanos;
  return static_cast<double>(nanos) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 30;
  PtySession session;
  if (!session.waitForRow(10, "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??")) return 1;
  session.send("m\r");
  if (!session.waitForRow(22, "  (9)                                    (ESC)  QUIT")) return 1;

  const char* const prompt = "   Enter track length in kilometers?";
  std::vector<double> keyMs, enterMs, escMs;
  for (int i = 0; i < 200; ++i) {
    double start = now();
    session.send("7");
    if (!session.waitForRow(10, prompt)) return 1;
    keyMs.push_back((now() - start) * 1000);
    start = now();
    session.send("\r");
    if (!session.waitForRow(10, "")) return 1;
    enterMs.push_back((now() - start) * 1000);
  }
  for (int i = 0; i < 50; ++i) {
    const double start = now();
    session.sendKey("Esc");
    if (!session.waitForRow(10, "  Has data been saved?")) return 1;
    escMs.push_back((now() - start) * 1000);
    session.send("n\r");
    if (!session.waitForRow(10, "")) return 1;
  }
  printFigures("key 7 to the track-length prompt shown", keyMs);
  printFigures("Enter to the main menu drawn again", enterMs);
  printFigures("lone ESC to the quit question (incl. delay)", escMs);

  const double cpuBefore = session.cpuSeconds();
  const double schedBefore = schedSeconds(session.pid());
  session.drain(idleSeconds);
  const double cpuAfter = session.cpuSeconds();
  const double schedAfter = schedSeconds(session.pid());
  std::printf(
      "CPU time while idle in the main menu for %.0f s: %.1f ms by /proc/PID/stat (clock ticks), "
      "%.3f ms by /proc/PID/schedstat; since start %.1f ms\n",
      idleSeconds, (cpuAfter - cpuBefore) * 1000, (schedAfter - schedBefore) * 1000,
      cpuAfter * 1000);
  return 0;
}
