// korvelin_perf: korvelin and korvelin-spin (the same program with a wait that never blocks)
// side by side in pseudo-terminals, measured in turns within one run, so that both see the same
// load of a shared machine. Prints a Markdown table: processor time and terminal traffic on the
// timing screen with eight cars running, the response to a car key, and peak resident memory
// after a long day of laps.
//
//   korvelin_perf [--quick] [--seed N] [--cpu-seconds S] [--presses N] [--laps N]
//
// While one build is measured the other is stopped (SIGSTOP), so that the spinning build does
// not take a core from the machine while the waiting one is measured.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.hpp"
#include "support/pty_session.hpp"
#include "timing/timing_layout.hpp"

namespace {

using korvelin::e2e::PtySession;
namespace layout = korvelin::timing::layout;

constexpr int kCars = 8;

struct Settings {
  int cpuRounds = 4;    // turns of each build in the processor-time phase
  double cpuSlot = 15;  // seconds of one turn
  int presses = 200;    // timed presses per build
  int pressBlock = 25;  // presses in one turn
  int laps = 1500;      // laps per car before the memory is read
  unsigned seed = 20261223;
};

double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double realNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Processor time the scheduler has given the process, in seconds (nanosecond resolution).
double scheduledSeconds(pid_t pid) {
  std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/schedstat"));
  long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) * 1e-9;
}

// A field of /proc/PID/status in KiB, such as "VmHWM".
long statusKib(pid_t pid, const std::string& field) {
  std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

std::string textAt(const PtySession& session, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += session.cell(row, c).text;
  return text;
}

struct ShownLap {
  bool found = false;
  double seconds = 0;  // the lap's time text read back
};

// Finds lap number lap of car in the car's column: either as lap marking printed it (" ##",
// or " %123" from lap 100) or as a scrolled lap line ("123  "), with its time text.
ShownLap findLap(const PtySession& session, int car, int lap) {
  const int first = layout::groupOf(car).firstRow;
  const int last = layout::groupOf(car).lastRow;
  const int column = layout::carColumn(car);
  const std::string wanted = std::to_string(lap);
  for (int row = first; row <= last; ++row) {
    std::string field = textAt(session, row, column - layout::kLapNumberOffset, 5);
    field.erase(
        std::remove_if(field.begin(), field.end(), [](char c) { return c == ' ' || c == '%'; }),
        field.end());
    if (field != wanted) continue;
    const std::string time = textAt(session, row, column, 9);
    const std::size_t colon = time.find(':');
    if (colon == std::string::npos) continue;
    ShownLap shown;
    shown.found = true;
    shown.seconds =
        std::atof(time.substr(0, colon).c_str()) * 60 + std::atof(time.substr(colon + 1).c_str());
    return shown;
  }
  return {};
}

std::string carKey(int car) {
  std::string name = "F";
  name += std::to_string(car);
  return PtySession::keyBytes(name);
}

struct Build {
  explicit Build(const char* buildName) : name(buildName) {}

  const char* name;
  std::unique_ptr<PtySession> session;
  std::array<int, kCars + 1> laps{};          // completed laps per car
  std::array<double, kCars + 1> lastPress{};  // when each car's key was last written

  // Processor-time phase.
  double runSeconds = 0;
  double cpuStat = 0;
  double cpuScheduled = 0;
  std::size_t bytes = 0;

  // Key response.
  std::vector<double> latencies;
  int missed = 0;
  int doubled = 0;
  int lapTimesOff = 0;
  std::array<int, 4> quarters{};  // presses in each quarter of the second

  // Memory.
  long peakAfterLaps = -1;
  long peakAfterReport = -1;
  double daySeconds = 0;
  int reportLapsOff = 0;  // laps the saved report counts more or fewer than were pressed

  pid_t pid() const { return session->pid(); }
  void pause() { kill(pid(), SIGSTOP); }
  void resume() { kill(pid(), SIGCONT); }
};

void fail(const Build& build, const std::string& what) {
  char cwd[4096] = {};
  const std::string link = "/proc/" + std::to_string(build.pid()) + "/cwd";
  (void)!readlink(link.c_str(), cwd, sizeof cwd - 1);
  throw std::runtime_error(std::string(build.name) + ": " + what + " (working directory " + cwd +
                           ")\n" + build.session->screenText());
}

// From start-up to the timing screen with a run started and all eight cars on a running lap.
void startEightCars(Build& build) {
  PtySession& s = *build.session;
  if (!s.waitForRowContaining(10, "METRIC")) fail(build, "no units question");
  s.send("m\r");
  if (!s.waitForRowContaining(22, "QUIT")) fail(build, "no main menu");
  s.send("2");
  if (!s.waitForRowContaining(22, "CONTINUE")) fail(build, "no identifier screen");
  s.send("9");
  if (!s.waitForRowContaining(25, "9Initiz")) fail(build, "no timing screen");
  s.send(PtySession::keyBytes("F9"));
  if (!s.waitUntil([&] { return s.rowText(25).find("9Initiz") == std::string::npos; })) {
    fail(build, "F9 did not start the run");
  }
  for (int car = 1; car <= kCars; ++car) {
    build.lastPress[car] = steadyNow();
    s.send(carKey(car));
  }
  // Each car's first running lap shows at once, as 0:00.000.
  auto allRunning = [&] {
    for (int car = 1; car <= kCars; ++car) {
      if (textAt(s, layout::groupOf(car).firstRow, layout::carColumn(car), 9).find(':') ==
          std::string::npos)
        return false;
    }
    return true;
  };
  if (!s.waitUntil(allRunning)) fail(build, "the cars did not start");
}

// One turn of the processor-time phase: the build runs for seconds and is stopped again. Its
// processor counters stand still while it is stopped, so the turns add up exactly.
void cpuTurn(Build& build, double seconds) {
  PtySession& s = *build.session;
  const double stat0 = s.cpuSeconds();
  const double sched0 = scheduledSeconds(build.pid());
  const std::size_t bytes0 = s.received().size();
  const double start = steadyNow();
  build.resume();
  s.drain(seconds);
  build.pause();
  const double end = steadyNow();
  // Take in what the program wrote up to the stop.
  s.drain(0.05);
  build.runSeconds += end - start;
  build.cpuStat += s.cpuSeconds() - stat0;
  build.cpuScheduled += scheduledSeconds(build.pid()) - sched0;
  build.bytes += s.received().size() - bytes0;
}

// Waits on the build's output until the first moment at least gap seconds ahead whose fraction
// of the wall-clock second is phase: the program's once-a-second deadlines fall on whole
// seconds of that clock.
void waitForMoment(Build& build, double gap, double phase) {
  const double real = realNow();
  double target = std::floor(real + gap) + phase;
  if (target < real + gap) target += 1;
  const double until = steadyNow() + (target - real);
  for (double left = until - steadyNow(); left > 0; left = until - steadyNow()) {
    if (left > 0.002) {
      build.session->drain(left - 0.002);
    } else {
      std::this_thread::yield();
    }
  }
}

// One turn of key-response presses: each at a random moment of the second, the keys of the
// cars in turn, each press timed from the write to its lap on the screen.
void pressTurn(Build& build, int presses, int& nextCar, std::mt19937& random) {
  PtySession& s = *build.session;
  std::uniform_real_distribution<double> phaseOf(0.0, 1.0);
  build.resume();
  s.drain(0.3);
  for (int i = 0; i < presses; ++i) {
    const int car = nextCar;
    nextCar = nextCar % kCars + 1;
    const int lap = build.laps[car] + 1;
    // A lap beyond the last one timed would be a press counted twice.
    if (findLap(s, car, lap).found) ++build.doubled;

    const double phase = phaseOf(random);
    waitForMoment(build, 0.1, phase);
    const std::string key = carKey(car);
    const double real = realNow();
    const double sent = steadyNow();
    s.send(key);
    double seen = 0;
    ShownLap shown;
    auto appeared = [&] {
      shown = findLap(s, car, lap);
      if (shown.found) seen = steadyNow();
      return shown.found;
    };
    // Sleeps in poll for the output. Reading it without sleeping would take this side's own
    // wake-up out of the figure, but the pseudo-terminal's kernel worker that carries the key
    // may then have to wait for this process's time slice to run out.
    const bool arrived = s.waitUntil(appeared, 2.0);
    if (!arrived) {
      ++build.missed;
      // The program's count and ours part here; a later press would only repeat the miss.
      build.laps[car] = lap;
      build.lastPress[car] = sent;
      continue;
    }
    const double latency = seen - sent;
    // The lap number may come a few bytes before its time text; let the rest of the output in.
    s.drain(0.02);
    shown = findLap(s, car, lap);
    build.latencies.push_back(latency);
    ++build.quarters[static_cast<std::size_t>(
        std::min(3.0, std::floor((real - std::floor(real)) * 4)))];
    // The lap must be the time between this press and the one before of the same car, both
    // read by the program's clock in hundredths when their handlers ran.
    const double expected = sent - build.lastPress[car];
    if (std::fabs(shown.seconds - expected) > 0.03 + latency) {
      ++build.lapTimesOff;
      std::fprintf(stderr, "%s: car %d lap %d shows %.3f s, pressed %.3f s apart\n", build.name,
                   car, lap, shown.seconds, expected);
    }
    build.laps[car] = lap;
    build.lastPress[car] = sent;
  }
  for (int car = 1; car <= kCars; ++car) {
    if (findLap(s, car, build.laps[car] + 1).found) ++build.doubled;
  }
  build.pause();
  s.drain(0.05);
}

// Bytes typed to the program that it has not read yet, asked of its side of the
// pseudo-terminal (terminal, an open descriptor of it).
int unreadInput(int terminal) {
  int bytes = -1;
  if (ioctl(terminal, FIONREAD, &bytes) != 0) bytes = -1;
  return bytes;
}

// The "Completed laps" of each car with laps, in the order of the report.
std::vector<int> reportedLaps(const std::string& report) {
  std::vector<int> laps;
  const std::string label = "Completed laps = ";
  for (std::size_t at = report.find(label); at != std::string::npos;
       at = report.find(label, at + 1)) {
    laps.push_back(std::atoi(report.c_str() + at + label.size()));
  }
  return laps;
}

// A long day: every car key pressed in rounds until each car has laps laps; then the peak
// resident memory; then F10 and the report of those laps saved, and the memory again. Lap
// numbers from 1000 on no longer show in full where lap marking prints them, so the count is
// checked in the saved report instead. A round waits until the program has read the one before
// and answered it on the screen (so that no press of a key falls on a press not yet handled),
// and then 12 or 40 ms in turn: every lap lasts at least one hundredth of the program's clock
// (the report's statistics end at the first lap of 0 seconds), and no lap shows the same time
// text as the one before, which would leave the screen as it was and send nothing to answer.
void longDay(Build& build, int laps, const std::string& reportName) {
  PtySession& s = *build.session;
  build.resume();
  std::string round;
  for (int car = 1; car <= kCars; ++car) round += carKey(car);
  const std::string side = "/proc/" + std::to_string(build.pid()) + "/fd/0";
  const int terminal = open(side.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) fail(build, "cannot open the program's terminal");
  const double dayStart = steadyNow();
  while (*std::min_element(build.laps.begin() + 1, build.laps.end()) < laps) {
    const std::size_t before = s.received().size();
    s.send(round);
    auto handled = [&] { return s.received().size() > before && unreadInput(terminal) == 0; };
    // Looked at every millisecond: the program may read the last bytes of a round without
    // writing anything more.
    const double sent = steadyNow();
    while (!s.waitUntil(handled, 0.001)) {
      if (steadyNow() - sent > 2.0) fail(build, "the program stopped taking its keys");
    }
    s.drain(build.laps[1] % 2 == 0 ? 0.012 : 0.040);
    for (int car = 1; car <= kCars; ++car) ++build.laps[car];
  }
  const double dayEnd = steadyNow();
  close(terminal);
  build.daySeconds = dayEnd - dayStart;
  s.drain(0.2);
  build.peakAfterLaps = statusKib(build.pid(), "VmHWM");

  s.send(PtySession::keyBytes("F10"));
  if (!s.waitForRowContaining(22, "QUIT")) fail(build, "F10 did not end the run");
  s.send("8");
  if (!s.waitForRowContaining(10, "?")) fail(build, "no file name question");
  s.send(reportName + "\r");
  if (!s.waitUntil(
          [&] {
            return s.rowText(22).find("QUIT") != std::string::npos && s.rowTrimmed(10).empty();
          },
          30)) {
    fail(build, "the report was not saved");
  }
  build.peakAfterReport = statusKib(build.pid(), "VmHWM");
  build.pause();

  const std::vector<int> reported = reportedLaps(readFile(reportName));
  for (int car = 1; car <= kCars; ++car) {
    const int got =
        car <= static_cast<int>(reported.size()) ? reported[static_cast<std::size_t>(car - 1)] : 0;
    build.reportLapsOff += std::abs(got - build.laps[car]);
  }
}

// What the run measures of the journal.
struct JournalFigures {
  long longDayBytes = -1;  // the journal of the long day
  double syncs = 0;        // fdatasync calls during the flood
  double presses = 0;      // presses the journal took in during the flood
};

constexpr double kFloodSeconds = 3;

std::vector<std::string> journalsIn(const std::string& folder) {
  return korvelin::journal::journalsNewestFirst(korvelin::system::systemFileSystem(), folder);
}

long journalBytes(const std::string& folder) {
  long bytes = 0;
  for (const std::string& path : journalsIn(folder)) {
    bytes += static_cast<long>(readFile(path).size());
  }
  return bytes;
}

void removeJournals(const std::string& folder) {
  for (const std::string& path : journalsIn(folder)) unlink(path.c_str());
}

// Keys of all eight cars, round after round without pause, with strace counting the
// program's fdatasync calls meanwhile.
void floodOfPresses(Build& build, const std::string& folder, JournalFigures& figures) {
  const std::string log = folder + "/syncs.log";
  const pid_t tracer = fork();
  if (tracer == 0) {
    const std::string pid = std::to_string(build.pid());
    execlp("strace", "strace", "-qq", "-f", "-e", "trace=fdatasync", "-o", log.c_str(), "-p",
           pid.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  PtySession& s = *build.session;
  s.drain(1.0);  // strace attaches
  const auto pressLines = [&] {
    std::size_t lines = 0;
    for (const std::string& path : journalsIn(folder)) {
      const std::string text = readFile(path);
      for (std::size_t at = text.find(" press "); at != std::string::npos;
           at = text.find(" press ", at + 1)) {
        ++lines;
      }
    }
    return lines;
  };
  const std::size_t before = pressLines();
  std::string round;
  for (int car = 1; car <= kCars; ++car) round += carKey(car);
  const double end = steadyNow() + kFloodSeconds;
  while (steadyNow() < end) {
    s.send(round);
    s.drain(0.001);
  }
  s.drain(0.5);
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);
  figures.presses = static_cast<double>(pressLines() - before);
  std::size_t syncs = 0;
  const std::string traced = readFile(log);
  for (std::size_t at = traced.find("fdatasync("); at != std::string::npos;
       at = traced.find("fdatasync(", at + 1)) {
    ++syncs;
  }
  // strace missing (exit status 127 from the child) counts nothing; the table says so.
  figures.syncs = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : static_cast<double>(syncs);
  unlink(log.c_str());
}

struct Spread {
  double median = 0;
  double p99 = 0;
  double max = 0;
};

Spread spreadOf(std::vector<double> values) {
  Spread spread;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  auto rank = [&](double q) {
    const auto index =
        static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
  };
  spread.median = rank(0.5);
  spread.p99 = rank(0.99);
  spread.max = values.back();
  return spread;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string loadAverage() {
  std::istringstream in(readFile("/proc/loadavg"));
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string verdict(bool met) { return met ? "met" : "**missed**"; }

int usage(const char* program) {
  std::fprintf(
      stderr,
      "usage: %s [--quick] [--seed N] [--cpu-seconds S] [--presses N] [--laps N]\n"
      "  --quick          a short smoke run (12 s of processor time, 40 presses, 100 laps)\n"
      "  --cpu-seconds S  seconds of processor-time measurement per build (default 60)\n"
      "  --presses N      timed key presses per build (default 200)\n"
      "  --laps N         laps per car before the memory is read (default 1500)\n"
      "  --seed N         seed of the press moments\n",
      program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  double cpuSeconds = settings.cpuRounds * settings.cpuSlot;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--quick") {
      cpuSeconds = 12;
      settings.presses = 40;
      settings.pressBlock = 20;
      settings.laps = 100;
    } else if (arg == "--seed" && hasValue) {
      settings.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--cpu-seconds" && hasValue) {
      cpuSeconds = std::atof(argv[++i]);
    } else if (arg == "--presses" && hasValue) {
      settings.presses = std::atoi(argv[++i]);
    } else if (arg == "--laps" && hasValue) {
      settings.laps = std::atoi(argv[++i]);
    } else {
      return usage(argv[0]);
    }
  }
  // The timed presses find their laps by number, which lap marking shows in full up to lap 999.
  if (cpuSeconds <= 0 || settings.presses < 1 || settings.presses > kCars * 998 ||
      settings.laps < 1) {
    return usage(argv[0]);
  }
  settings.cpuRounds = std::max(2, static_cast<int>(std::lround(cpuSeconds / 15)));
  settings.cpuSlot = cpuSeconds / settings.cpuRounds;

  const std::string loadBefore = loadAverage();
  // The third is korvelin again with its working directory, and so its journal, on a RAM
  // disk: whatever the disk's syncs cost, it shows as the difference to the first.
  std::array<Build, 3> builds{Build("korvelin"), Build("korvelin-spin"),
                              Build("korvelin, journal in RAM")};
  char diskFolder[] = "/var/tmp/korvelin-perf-disk-XXXXXX";
  char ramFolder[] = "/dev/shm/korvelin-perf-ram-XXXXXX";
  if (mkdtemp(diskFolder) == nullptr || mkdtemp(ramFolder) == nullptr) {
    std::fprintf(stderr, "korvelin_perf: no folder for the journals\n");
    return 1;
  }
  JournalFigures journal;
  try {
    for (Build& build : builds) {
      // The harness runs the program this variable names.
      setenv("KORVELIN_TEST_BINARY", &build == &builds[1] ? KORVELIN_SPIN_BINARY : KORVELIN_BINARY,
             1);
      PtySession::Options options;
      options.directory = &build == &builds[2] ? ramFolder : diskFolder;
      if (&build == &builds[1]) options.directory.clear();
      build.session = std::make_unique<PtySession>(options);
      startEightCars(build);
      build.pause();
    }

    std::fprintf(stderr, "processor time and terminal traffic: %d turns of %.1f s per build\n",
                 settings.cpuRounds, settings.cpuSlot);
    for (int round = 0; round < settings.cpuRounds; ++round) {
      // ABBA order, so that a drift in the machine's load falls on both builds alike.
      for (int k = 0; k < 2; ++k)
        cpuTurn(builds[static_cast<std::size_t>((round + k) % 2 == 0 ? 0 : 1)], settings.cpuSlot);
    }

    std::fprintf(stderr, "key response: %d presses per build\n", settings.presses);
    std::mt19937 random(settings.seed);
    std::array<int, 3> nextCar{1, 1, 1};
    for (int done = 0, turn = 0; done < settings.presses; ++turn) {
      const int presses = std::min(settings.pressBlock, settings.presses - done);
      for (int k = 0; k < 3; ++k) {
        const std::size_t which = static_cast<std::size_t>((turn + k) % 3);
        pressTurn(builds[which], presses, nextCar[which], random);
      }
      done += presses;
    }
    builds[2].session.reset();

    std::fprintf(stderr, "memory: %d laps per car\n", settings.laps);
    // The report goes to a folder of this run's own, named in full.
    char folder[] = "/tmp/korvelin-perf-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    for (std::size_t b = 0; b < 2; ++b) {
      Build& build = builds[b];
      const std::string name = std::string(folder) + "/" + build.name + ".txt";
      longDay(build, settings.laps, name);
      unlink(name.c_str());
    }
    rmdir(folder);
    journal.longDayBytes = journalBytes(diskFolder);
    for (Build& build : builds) build.session.reset();
    removeJournals(diskFolder);

    std::fprintf(stderr, "journal: a flood of presses for %.0f s, its syncs counted by strace\n",
                 kFloodSeconds);
    setenv("KORVELIN_TEST_BINARY", KORVELIN_BINARY, 1);
    Build flood("korvelin, flood");
    PtySession::Options options;
    options.directory = diskFolder;
    flood.session = std::make_unique<PtySession>(options);
    startEightCars(flood);
    floodOfPresses(flood, diskFolder, journal);
    flood.session.reset();
    removeJournals(diskFolder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin_perf: %s\n", error.what());
    return 1;
  }
  removeJournals(diskFolder);
  removeJournals(ramFolder);
  rmdir(diskFolder);
  rmdir(ramFolder);
  const std::string loadAfter = loadAverage();

  const Build& waiting = builds[0];
  const Build& spinning = builds[1];
  auto percent = [](double cpu, double seconds) { return 100 * cpu / seconds; };
  const double waitingCpu = percent(waiting.cpuStat, waiting.runSeconds);
  const double spinningCpu = percent(spinning.cpuStat, spinning.runSeconds);
  const double waitingSched = percent(waiting.cpuScheduled, waiting.runSeconds);
  const double spinningSched = percent(spinning.cpuScheduled, spinning.runSeconds);
  // /proc/PID/stat counts in clock ticks; a count of 0 or 1 tick is an upper bound of 1 tick.
  const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const double waitingBound = std::max(waiting.cpuStat, tick);
  const double ratio =
      (spinning.cpuStat / spinning.runSeconds) / (waitingBound / waiting.runSeconds);
  const double schedRatio = spinningSched / std::max(waitingSched, 1e-9);
  const Spread a = spreadOf(waiting.latencies);
  const Spread b = spreadOf(spinning.latencies);
  const Spread ram = spreadOf(builds[2].latencies);
  const double waitingBytes = static_cast<double>(waiting.bytes) / waiting.runSeconds;
  const double spinningBytes = static_cast<double>(spinning.bytes) / spinning.runSeconds;
  const double mib = 1024.0;

  std::printf("| Measure | korvelin | korvelin-spin | Comparison | Goal |\n");
  std::printf("|---|---:|---:|---:|---|\n");
  std::printf(
      "| Processor time, timing screen, 8 cars running, %.0f s each (user + system, "
      "/proc/PID/stat) "
      "| %s | %s | %s less | ≤ 0.5 %%, ≥ 200× less: %s |\n",
      waiting.runSeconds,
      waiting.cpuStat < 2 * tick
          ? format("≤ %.3f %%", percent(waitingBound, waiting.runSeconds)).c_str()
          : format("%.3f %%", waitingCpu).c_str(),
      format("%.1f %%", spinningCpu).c_str(),
      format(waiting.cpuStat < 2 * tick ? "≥ %.0f×" : "%.0f×", ratio).c_str(),
      verdict(waitingCpu <= 0.5 && std::max(ratio, schedRatio) >= 200).c_str());
  std::printf(
      "| The same from the scheduler's run time (/proc/PID/schedstat, ns) | %s | %s | %s less | "
      "|\n",
      format("%.4f %%", waitingSched).c_str(), format("%.1f %%", spinningSched).c_str(),
      format("%.0f×", schedRatio).c_str());
  std::printf("| Key response, median (%zu and %zu presses) | %s | %s | %s | |\n",
              waiting.latencies.size(), spinning.latencies.size(),
              format("%.3f ms", a.median * 1e3).c_str(), format("%.3f ms", b.median * 1e3).c_str(),
              format("%+.3f ms", (a.median - b.median) * 1e3).c_str());
  std::printf("| Key response, 99th percentile | %s | %s | %s | within 1 ms: %s |\n",
              format("%.3f ms", a.p99 * 1e3).c_str(), format("%.3f ms", b.p99 * 1e3).c_str(),
              format("%+.3f ms", (a.p99 - b.p99) * 1e3).c_str(),
              verdict(a.p99 - b.p99 <= 0.001).c_str());
  std::printf("| Key response, maximum | %s | %s | %s | |\n",
              format("%.3f ms", a.max * 1e3).c_str(), format("%.3f ms", b.max * 1e3).c_str(),
              format("%+.3f ms", (a.max - b.max) * 1e3).c_str());
  std::printf(
      "| Key response with the journal on a RAM disk (/dev/shm), median / 99th percentile "
      "(%zu presses) | %s / %s | | korvelin %s / %s | 99th within 1 ms: %s |\n",
      builds[2].latencies.size(), format("%.3f ms", ram.median * 1e3).c_str(),
      format("%.3f ms", ram.p99 * 1e3).c_str(),
      format("%+.3f ms", (a.median - ram.median) * 1e3).c_str(),
      format("%+.3f ms", (a.p99 - ram.p99) * 1e3).c_str(),
      verdict(a.p99 - ram.p99 <= 0.001).c_str());
  const bool pressesSound =
      waiting.missed + waiting.doubled + spinning.missed + spinning.doubled == 0;
  std::printf(
      "| Presses missed / counted twice / lap time off | %d / %d / %d | %d / %d / %d | | none: %s "
      "|\n",
      waiting.missed, waiting.doubled, waiting.lapTimesOff, spinning.missed, spinning.doubled,
      spinning.lapTimesOff,
      verdict(pressesSound && waiting.lapTimesOff + spinning.lapTimesOff == 0).c_str());
  std::printf("| Presses per quarter of the second | %d / %d / %d / %d | %d / %d / %d / %d | | |\n",
              waiting.quarters[0], waiting.quarters[1], waiting.quarters[2], waiting.quarters[3],
              spinning.quarters[0], spinning.quarters[1], spinning.quarters[2],
              spinning.quarters[3]);
  std::printf("| Bytes to the terminal per second, 8 cars running | %s | %s | | ≤ 200: %s |\n",
              format("%.1f", waitingBytes).c_str(), format("%.1f", spinningBytes).c_str(),
              verdict(waitingBytes <= 200).c_str());
  std::printf("| Peak resident memory (VmHWM) after 8 cars × %d laps | %s | %s | | ≤ 8 MiB: %s |\n",
              settings.laps,
              format("%.2f MiB", static_cast<double>(waiting.peakAfterLaps) / mib).c_str(),
              format("%.2f MiB", static_cast<double>(spinning.peakAfterLaps) / mib).c_str(),
              verdict(waiting.peakAfterLaps >= 0 && waiting.peakAfterLaps <= 8 * 1024).c_str());
  std::printf("| The same after saving their report | %s | %s | | |\n",
              format("%.2f MiB", static_cast<double>(waiting.peakAfterReport) / mib).c_str(),
              format("%.2f MiB", static_cast<double>(spinning.peakAfterReport) / mib).c_str());
  std::printf("| Journal of the long day (8 cars × %d laps) | %s | | | |\n", settings.laps,
              format("%.1f KiB", static_cast<double>(journal.longDayBytes) / 1024).c_str());
  std::printf(
      "| Syncs during a flood of presses (strace, %.0f s) | %s per second for %s presses per "
      "second | | | one per wait at most |\n",
      kFloodSeconds,
      journal.syncs < 0 ? "no strace to count"
                        : format("%.0f", journal.syncs / kFloodSeconds).c_str(),
      format("%.0f", journal.presses / kFloodSeconds).c_str());
  std::printf(
      "\nThe long day took %.1f s (korvelin) and %.1f s (korvelin-spin); the saved reports count "
      "%d and "
      "%d laps more or fewer than were pressed.\n",
      waiting.daySeconds, spinning.daySeconds, waiting.reportLapsOff, spinning.reportLapsOff);
  std::printf("Machine: %ld processors, load average %s before and %s after the run; seed %u.\n",
              sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(), loadAfter.c_str(), settings.seed);

  const bool sound = pressesSound && waiting.reportLapsOff + spinning.reportLapsOff == 0 &&
                     builds[2].missed + builds[2].doubled == 0;
  return sound ? 0 : 1;
}
