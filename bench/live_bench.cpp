// The live page's figures in one run, printed as a table:
//
//   korvelin_live_bench [--viewers N] [--seconds S] [--presses-per-second R] [--browser-presses N]
//                       [--live-binary PATH]
//
// (--browser-presses 0: only the server's figures; --live-binary: another build's korvelin-live)
// - korvelin-live following a journal of 1 hour and one of 24 hours of eight cars (a lap each
//   40 s), side by side, with N viewers (default 500) on /events over loopback: its processor
//   time idle and under R presses a second (default 8), per press and against a floor that
//   only sends the same bytes to as many sockets for as long, read by the same viewers, the
//   bytes of each event after the first, the time from each press's journal write to the last
//   viewer's message, and its peak memory; then the same beside them for a team race of as
//   long with its pit stops (about every 50 minutes a car, and a stop among the bench's
//   own lines every 10 s);
// - from a car key written to the timer to the changed row in headless chromium, the timer
//   resumed an hour and a day into a race of eight cars (the browser test's script, when
//   python3-selenium and chromium are there);
// - page loads from one address while two others hold 1,000 event streams and 1,100 slow,
//   reconnecting connections;
// - the timer itself on its timing screen with eight cars running, without and with --live:
//   processor time and key response, side by side.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/live_process.hpp"
#include "support/pty_session.hpp"
#include "support/temporary_directory.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using korvelin::e2e::PtySession;
using korvelin::support::Connection;
using korvelin::support::LiveProcess;

// Nanoseconds the process has run on a processor (the scheduler's own count).
double runNanoseconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns;
}

// User and system clock ticks of the process, for where its time goes.
std::pair<long, long> utimeStime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  long user = 0;
  long system = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i) {
    if (i == 14) user = std::atol(field.c_str());
    if (i == 15) system = std::atol(field.c_str());
  }
  return {user, system};
}

double peakMebibytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p / 100 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

std::string verdict(bool met) { return met ? "met" : "NOT met"; }

struct Viewer {
  std::unique_ptr<Connection> connection;
  std::string tail;  // the last bytes read, for a message end split over two reads
  long messages = 0;
  long bytes = 0;       // every byte read
  long firstBytes = 0;  // the bytes that came with the first message: the whole state
};

// Reads what arrived for the viewer and counts the messages it completed ("}\n\n").
void readViewer(Viewer& viewer) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::recv(viewer.connection->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) return;
    viewer.bytes += count;
    std::string text = viewer.tail + std::string(buffer, static_cast<std::size_t>(count));
    for (std::size_t at = text.find("}\n\n"); at != std::string::npos; at = text.find("}\n\n", at + 3)) {
      if (++viewer.messages == 1) viewer.firstBytes = viewer.bytes;
    }
    viewer.tail = text.substr(text.size() > 2 ? text.size() - 2 : 0);
  }
}

// The viewers, each on an epoll set, as a phone's browser waits on its stream: a message that
// arrives wakes the waiting reader, and loopback charges that wake-up to the sender.
class Viewers {
 public:
  Viewers() : poller_(::epoll_create1(EPOLL_CLOEXEC)) {}
  ~Viewers() {
    all.clear();
    ::close(poller_);
  }
  Viewers(const Viewers&) = delete;
  Viewers& operator=(const Viewers&) = delete;

  void add(std::unique_ptr<Connection> connection) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = all.size();
    ::epoll_ctl(poller_, EPOLL_CTL_ADD, connection->fd(), &event);
    Viewer viewer;
    viewer.connection = std::move(connection);
    all.push_back(std::move(viewer));
  }

  // Reads until every viewer has had messages in all; false when the deadline came first.
  bool waitForAll(long messages, Clock::time_point deadline) {
    std::vector<epoll_event> events(1024);
    for (;;) {
      long behind = 0;
      for (const Viewer& viewer : all) behind += viewer.messages < messages ? 1 : 0;
      if (behind == 0) return true;
      if (Clock::now() > deadline) return false;
      const int ready = ::epoll_wait(poller_, events.data(), static_cast<int>(events.size()), 100);
      for (int k = 0; k < ready; ++k) readViewer(all[events[static_cast<std::size_t>(k)].data.u64]);
    }
  }

  std::vector<Viewer> all;

 private:
  int poller_;
};

struct ServerFigures {
  double idlePercent = 0;
  double loadPercent = 0;
  double p50 = 0, p99 = 0, worst = 0;
  double peak = 0;
  int presses = 0;
  double pressMilliseconds = 0;  // processor time per press
  double eventBytes = 0;         // bytes of each event after the first, on average
  double floorPercent = 0;       // the bare sends of the same bytes to as many sockets
};

struct FairnessFigures {
  int loads = 0;   // page loads tried from the second address
  int served = 0;  // of them answered 200 with the whole page
  long reconnects = 0;
};

// korvelin-live with its default caps while one client (127.0.0.2) holds 1,000 event streams
// that never read and another (127.0.0.3) 1,100 slow connections that send a byte of a request
// a second and reconnect when closed; a phone on 127.0.0.1 loads the page three times a
// second meanwhile.
FairnessFigures fairnessRun(double seconds) {
  FairnessFigures figures;
  const auto directory = korvelin::support::makeTemporaryDirectory("korvelin-live-bench-");
  korvelin::support::appendTo(directory / "korvelin-journal-20240501-100000.txt",
                              korvelin::support::journalOpening());
  LiveProcess live(KORVELIN_LIVE_BINARY, directory);
  std::vector<std::unique_ptr<Connection>> streams;
  for (int i = 0; i < 1000; ++i) {
    streams.push_back(std::make_unique<Connection>(live.port(), std::chrono::milliseconds(100), "127.0.0.2"));
    streams.back()->send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  struct Slow {
    std::unique_ptr<Connection> connection;
    std::size_t sent = 0;
  };
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n";
  std::vector<Slow> slow(1100);
  auto reconnect = [&](Slow& one) {
    one.connection = std::make_unique<Connection>(live.port(), std::chrono::milliseconds(100), "127.0.0.3");
    one.sent = 0;
  };
  for (Slow& one : slow) reconnect(one);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto nextByte = Clock::now();
  while (Clock::now() < end) {
    if (Clock::now() >= nextByte) {
      nextByte += std::chrono::seconds(1);
      for (Slow& one : slow) {
        char sink[4096];
        const char byte = one.sent < request.size() ? request[one.sent] : 'x';
        const bool sent = ::send(one.connection->fd(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1;
        const ssize_t got = ::recv(one.connection->fd(), sink, sizeof sink, MSG_DONTWAIT);
        if (!sent || got >= 0) {  // closed, or answered (503) and about to close
          reconnect(one);
          ++figures.reconnects;
        } else {
          ++one.sent;
        }
      }
    }
    const korvelin::support::Response page = korvelin::support::request(live.port(), "GET", "/");
    ++figures.loads;
    figures.served += page.status == 200 && page.body.find("</html>") != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(330));
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return figures;
}

// The clock value of a time that may run past midnight.
double timeOfDay(double clock) { return clock >= 86400 ? clock - 86400 : clock; }

// The team race's opening: a 24-hour race of eight teams of three drivers, its title, rules
// and entries as an event file gives them, started at 10:00.
std::string teamRaceOpening() {
  std::string text = "korvelin-journal 4\n10:00:00.00 setup metric 1.25";
  for (int car = 1; car <= 8; ++car) text += " \"Team " + std::to_string(car) + " Kart  \"";
  text += " time 86399\n10:00:00.00 title \"Twenty-Four Hours of the Club\"\n";
  text += "10:00:00.00 rules 30 20 3600 14400 1800 1800\n";
  for (int car = 1; car <= 8; ++car) {
    const std::string n = std::to_string(car);
    text += "10:00:00.00 entry " + n + " \"Endurance team number " + n + "\" \"" +
            (car <= 4 ? "Pro" : "Club") + "\" \"Driver " + n + "A\" \"Driver " + n +
            "B\" \"Driver " + n + "C\"\n";
  }
  return text + "10:00:00.00 start 36000\n";
}

// The race's lines in the order of their clock values.
struct Line {
  double clock;
  std::string text;
};

// A journal of hours of eight cars, a lap each 40 s, the cars 5 s apart; the clock where it ends.
// A run's clock is the time of day, so its crossings keep within a day of F9: a day's journal
// stops ten minutes short of it, leaving the bench's own presses after it inside the day
// rather than at the start of the next, where they would come before every lap. With pits, the
// team race: each car stops about every 50 minutes (75 laps after the stop before, the first
// once the pits have opened half an hour in, the cars' stops spread apart), entering the pit
// lane 10 s into the lap and leaving it 40 s later, its lap 40 s the longer: 224 stops in a day.
double writeRace(const std::filesystem::path& journal, double hours, bool pits) {
  const double end = 36000 + std::min(hours * 3600, 86400.0 - 600);
  std::vector<Line> lines;
  for (int car = 1; car <= 8; ++car) {
    double clock = 36000 + car * 5.0;
    for (int lap = 0; clock < end; ++lap) {
      lines.push_back({clock, korvelin::support::pressLine(car, timeOfDay(clock))});
      if (pits && lap >= 45 && (lap - 45 - car * 3) % 75 == 0 && clock + 80 < end) {
        lines.push_back(
            {clock + 10, korvelin::support::carLine("pit-in", car, timeOfDay(clock + 10))});
        lines.push_back(
            {clock + 50, korvelin::support::carLine("pit-out", car, timeOfDay(clock + 50))});
        clock += 40;
      }
      clock += 40;
    }
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.clock < b.clock; });
  std::string text = pits ? teamRaceOpening() : korvelin::support::journalOpening();
  double last = 36000;
  for (const Line& line : lines) {
    text += line.text;
    last = line.clock;
  }
  korvelin::support::appendTo(journal, text);
  return std::max(last, end);
}

// The floor under korvelin-live's figure: a process that holds as many event streams as it
// has viewers and only sends each of them the same bytes per press, one send each, as the
// server does, its viewers read as the server's are. Its processor time in per cent of a core
// at that many presses a second.
double bareSendsPercent(int viewers, double seconds, double pressesPerSecond, std::size_t bytes) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1024);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  int go[2];
  if (::pipe(go) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go[1]);
    std::vector<int> sockets;
    while (static_cast<int>(sockets.size()) < viewers) {
      const int one = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (one >= 0) sockets.push_back(one);
    }
    // Each message ends as an event's data does, so that the viewers count it.
    std::string message(std::max<std::size_t>(bytes, 3) - 3, 'x');
    message += "}\n\n";
    char tick = 0;
    while (::read(go[0], &tick, 1) == 1) {
      for (const int one : sockets) ::send(one, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    ::_exit(0);
  }
  ::close(go[0]);
  double percent = 0;
  {
    Viewers all;
    for (int i = 0; i < viewers; ++i) all.add(std::make_unique<Connection>(ntohs(address.sin_port)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = runNanoseconds(child);
    const auto interval = std::chrono::duration<double>(1.0 / pressesPerSecond);
    const auto start = Clock::now();
    for (int press = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++press) {
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * press));
      const char tick = 1;
      if (::write(go[1], &tick, 1) != 1) break;
      if (!all.waitForAll(press + 1, Clock::now() + std::chrono::seconds(5))) break;
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    percent = (runNanoseconds(child) - before) / 1e9 / ran * 100;
  }
  ::close(go[1]);
  ::waitpid(child, nullptr, 0);
  ::close(listener);
  return percent;
}

// With pits, the team race, and among the bench's own lines a stop every 10 s: a pit-in in
// the place of a press, and five seconds later the same car's pit-out.
ServerFigures serverRun(const std::string& program, int viewers, double seconds,
                        double pressesPerSecond, double hours, bool pits) {
  ServerFigures figures;
  const auto directory = korvelin::support::makeTemporaryDirectory("korvelin-live-bench-");
  const auto journal = directory / "korvelin-journal-20240501-100000.txt";
  double clock = writeRace(journal, hours, pits) + 1;
  LiveProcess live(program, directory, {"--max-connections", "5000", "--max-per-address", "5000"});
  if (live.port() == 0) throw std::runtime_error("korvelin-live did not start: " + live.line());

  Viewers all;
  for (int i = 0; i < viewers; ++i) {
    auto connection = std::make_unique<Connection>(live.port());
    connection->send("GET /events HTTP/1.1\r\nHost: bench\r\n\r\n");
    all.add(std::move(connection));
  }
  // Every viewer has its first message: the whole state.
  if (!all.waitForAll(1, Clock::now() + std::chrono::seconds(30))) {
    throw std::runtime_error("not every viewer got its first message");
  }
  const double idleSeconds = std::min(seconds, 10.0);
  std::fprintf(stderr, "korvelin-live idle with %d viewers for %.0f s\n", viewers, idleSeconds);
  double before = runNanoseconds(live.pid());
  std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
  figures.idlePercent = (runNanoseconds(live.pid()) - before) / 1e9 / idleSeconds * 100;

  std::fprintf(stderr, "korvelin-live under %.0f presses a second for %.0f s\n", pressesPerSecond,
               seconds);
  const int file = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  std::vector<double> latencies;
  const auto interval = std::chrono::duration<double>(1.0 / pressesPerSecond);
  const auto start = Clock::now();
  before = runNanoseconds(live.pid());
  const long bytesBefore = all.all[0].bytes;
  for (int press = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++press) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * press));
    const int pitCar = press / 80 % 8 + 1;
    const std::string line =
        pits && press % 80 == 40   ? korvelin::support::carLine("pit-in", pitCar, timeOfDay(clock))
        : pits && press % 80 == 79 ? korvelin::support::carLine("pit-out", pitCar, timeOfDay(clock))
                                   : korvelin::support::pressLine(press % 8 + 1, timeOfDay(clock));
    clock += 0.25;
    const auto written = Clock::now();
    if (::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    if (!all.waitForAll(press + 2, written + std::chrono::seconds(5))) {
      throw std::runtime_error("a press never reached every viewer");
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
  }
  const double loaded = std::chrono::duration<double>(Clock::now() - start).count();
  const double used = runNanoseconds(live.pid()) - before;
  figures.loadPercent = used / 1e9 / loaded * 100;
  figures.presses = static_cast<int>(latencies.size());
  if (figures.presses > 0) {
    figures.pressMilliseconds = used / 1e6 / figures.presses;
    // Keep-alive comments are a few bytes in a 20-second run: counted in, not told apart.
    figures.eventBytes = static_cast<double>(all.all[0].bytes - bytesBefore) / figures.presses;
  }
  figures.p50 = percentile(latencies, 50);
  figures.p99 = percentile(latencies, 99);
  figures.worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  figures.peak = peakMebibytes(live.pid());
  const auto [user, system] = utimeStime(live.pid());
  std::fprintf(stderr, "korvelin-live: %ld ticks user, %ld ticks system in all\n", user, system);
  ::close(file);
  all.all.clear();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  std::fprintf(stderr, "bare sends of %.0f bytes to %d sockets, %.0f a second\n", figures.eventBytes,
               viewers, pressesPerSecond);
  figures.floorPercent = bareSendsPercent(viewers, seconds, pressesPerSecond,
                                          static_cast<std::size_t>(figures.eventBytes));
  return figures;
}

// The timer on its timing screen, F9 pressed and eight cars on a running lap.
struct TimerFigures {
  double cpuPercent = 0;
  double p50 = 0, p99 = 0;
};

TimerFigures timerRun(bool live, double seconds, int presses) {
  PtySession::Options options;
  if (live) options.arguments = {"--live=0"};
  PtySession session(options);
  auto need = [&](bool ok, const char* what) {
    if (!ok) {
      throw std::runtime_error(std::string("the timer never showed ") + what + ":\n" +
                               session.screenText());
    }
  };
  need(session.waitForRow(10, "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??", 15), "the units");
  session.send("m\r");
  need(session.waitForRowContaining(22, "(ESC)  QUIT", 15), "the main menu");
  session.send("2");
  need(session.waitForRowContaining(22, "CONTINUE", 15), "the identifier screen");
  session.send("9");
  need(session.waitForRowContaining(24, "ELAPSED TIME", 15), "the timing screen");
  session.sendKey("F9");
  need(session.waitUntil([&] { return session.rowText(24).find(':') != std::string::npos; }, 15),
       "the elapsed time");
  for (int car = 1; car <= 8; ++car) session.sendKey("F" + std::to_string(car));
  if (live) {
    need(session.waitForRowContaining(2, "Live: http://", 15), "the live line");
  }
  session.drain(1.5);
  std::fprintf(stderr, "timer%s: processor time for %.0f s\n", live ? " --live" : "", seconds);
  TimerFigures figures;
  const double before = runNanoseconds(session.pid());
  const auto start = Clock::now();
  session.drain(seconds);
  figures.cpuPercent = (runNanoseconds(session.pid()) - before) / 1e9 /
                       std::chrono::duration<double>(Clock::now() - start).count() * 100;
  std::fprintf(stderr, "timer%s: %d presses of F1\n", live ? " --live" : "", presses);
  std::vector<double> latencies;
  for (int lap = 1; lap <= presses; ++lap) {
    // Car 1's lap n shows its number right-aligned in columns 1 to 3 of its group's rows 4
    // to 12, wherever the column's scroll has put it.
    char number[8];
    std::snprintf(number, sizeof number, "%3d", lap);
    const auto written = Clock::now();
    session.sendKey("F1");
    need(session.waitUntil(
             [&] {
               for (int row = 4; row <= 12; ++row) {
                 if (session.rowText(row).compare(0, 3, number) == 0) return true;
               }
               return false;
             },
             15),
         "a lap");
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    session.drain(0.25);
  }
  figures.p50 = percentile(latencies, 50);
  figures.p99 = percentile(latencies, 99);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // Thousands of connections: as many descriptors as the system lets this process have.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  int viewers = 500;
  double seconds = 20;
  double rate = 8;
  int browserPresses = 50;
  std::string program = KORVELIN_LIVE_BINARY;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool value = i + 1 < argc;
    if (arg == "--viewers" && value) {
      viewers = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && value) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--presses-per-second" && value) {
      rate = std::atof(argv[++i]);
    } else if (arg == "--browser-presses" && value) {
      browserPresses = std::atoi(argv[++i]);
    } else if (arg == "--live-binary" && value) {
      program = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--viewers N] [--seconds S] [--presses-per-second R] "
                   "[--browser-presses N] [--live-binary PATH]\n",
                   argv[0]);
      return 2;
    }
  }
  try {
    // Side by side: the heat of eight cars, then the team race with its pit stops.
    const ServerFigures runs[] = {serverRun(program, viewers, seconds, rate, 1, false),
                                  serverRun(program, viewers, seconds, rate, 24, false),
                                  serverRun(program, viewers, seconds, rate, 1, true),
                                  serverRun(program, viewers, seconds, rate, 24, true)};
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    auto row = [&](const char* measure, auto cell, auto met, const char* goal) {
      std::string text = std::string("| ") + measure + " |";
      bool all = true;
      for (const ServerFigures& run : runs) {
        text += " " + cell(run) + " |";
        all = all && met(run);
      }
      std::printf("%s %s: %s |\n", text.c_str(), goal, verdict(all).c_str());
    };
    auto format = [](const char* pattern, auto... values) {
      char text[128];
      std::snprintf(text, sizeof text, pattern, values...);
      return std::string(text);
    };
    std::printf(
        "| Measure, %d viewers, %.0f presses/s (load average %.2f %.2f %.2f) | 1 hour | 24 hours "
        "| 1 hour, pits | 24 hours, pits | Goal |\n|---|---:|---:|---:|---:|---|\n",
        viewers, rate, load[0], load[1], load[2]);
    row(
        "Bytes per event after the first",
        [&](const ServerFigures& r) { return format("%.0f", r.eventBytes); },
        [](const ServerFigures& r) { return r.eventBytes <= 2048; }, "≤ 2048");
    // Each length against the same race's hour.
    auto hourOf = [&](const ServerFigures& r) -> const ServerFigures& {
      return &r < &runs[2] ? runs[0] : runs[2];
    };
    row(
        "Processor time per press",
        [&](const ServerFigures& r) { return format("%.2f ms", r.pressMilliseconds); },
        [&](const ServerFigures& r) {
          return r.pressMilliseconds <= 1.5 * hourOf(r).pressMilliseconds;
        },
        "24 h ≤ 1.5× 1 h");
    row(
        "Processor time: korvelin-live / bare sends of the same bytes",
        [&](const ServerFigures& r) {
          return format("%.2f %% / %.2f %%", r.loadPercent, r.floorPercent);
        },
        [](const ServerFigures& r) { return r.loadPercent <= 1.2 * r.floorPercent; },
        "≤ 1.2× the floor");
    row(
        "Journal write to the last viewer's event, p50 / p99 / worst",
        [&](const ServerFigures& r) {
          return format("%.1f / %.1f / %.1f ms", r.p50, r.p99, r.worst);
        },
        [](const ServerFigures& r) { return r.p99 <= 50; }, "p99 ≤ 50 ms");
    row(
        "Idle processor time",
        [&](const ServerFigures& r) { return format("%.3f %%", r.idlePercent); },
        [](const ServerFigures& r) { return r.idlePercent <= 0.1; }, "≤ 0.1 %");
    row(
        "Peak memory (VmHWM)", [&](const ServerFigures& r) { return format("%.1f MiB", r.peak); },
        [](const ServerFigures& r) { return r.peak <= 64; }, "≤ 64 MiB");
    if (browserPresses == 0) return 0;
    // The browser script's bench: the timer resumed an hour and a day into a race, its page
    // in headless chromium, car 1's presses timed from the key to the row.
    auto browserFigure = [&](int hours) -> std::optional<std::string> {
      std::string figure = "(skipped: no chromium, chromium-driver or python3-selenium)";
      const std::string command = std::string(KORVELIN_PYTHON3) + " " + KORVELIN_BROWSER_SCRIPT +
                                  " " + KORVELIN_BINARY + " /tmp/korvelin-live-bench-browser --bench " +
                                  std::to_string(browserPresses) + " --hours " + std::to_string(hours);
      std::fprintf(stderr, "chromium at hour %d: %d presses\n", hours, browserPresses);
      FILE* pipe = ::popen(command.c_str(), "r");
      if (pipe == nullptr) return figure;
      char line[512];
      while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        if (text.rfind("press to changed row", 0) == 0) {
          figure = text.substr(text.find(": ") + 2);
          figure = figure.substr(0, figure.find('\n'));
        }
      }
      // A check of the script that fails is the bench's failure: its figure would describe a
      // page that does not work.
      const int status = ::pclose(pipe);
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (code != 0 && code != 77) {
        std::fprintf(stderr, "korvelin_live_bench: the browser's checks failed (exit status %d)\n", code);
        return std::nullopt;
      }
      return figure;
    };
    const std::optional<std::string> browserHour = browserFigure(1);
    const std::optional<std::string> browserDay = browserFigure(24);
    if (!browserHour || !browserDay) return 1;
    const FairnessFigures fair = fairnessRun(seconds);
    const TimerFigures alone = timerRun(false, seconds, 20);
    const TimerFigures withLive = timerRun(true, seconds, 20);

    std::printf("\n| Measure | Figure | Goal |\n|---|---:|---|\n");
    std::printf("| Car key to the changed row in chromium at hour 1, %d presses | %s | p99 ≤ 100 ms |\n",
                browserPresses, browserHour->c_str());
    std::printf("| Car key to the changed row in chromium at hour 24, %d presses | %s | p99 ≤ 100 ms |\n",
                browserPresses, browserDay->c_str());
    std::printf("| Page loads from a second address beside 1,000 streams and 1,100 slow connections (%ld reconnects) from two others | %d of %d | all: %s |\n",
                fair.reconnects, fair.served, fair.loads, verdict(fair.served == fair.loads).c_str());
    std::printf("| Timer, timing screen, 8 cars running, processor time: alone / --live | %.3f %% / %.3f %% | unchanged |\n",
                alone.cpuPercent, withLive.cpuPercent);
    std::printf("| Timer, key to lap on screen, 20 presses: alone / --live | p50 %.1f / %.1f ms, p99 %.1f / %.1f ms | unchanged |\n",
                alone.p50, withLive.p50, alone.p99, withLive.p99);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvelin_live_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
