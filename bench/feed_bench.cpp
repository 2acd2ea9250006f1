// The RMonitor feed's figures in one run, printed as a table:
//
//   korvelin_feed_bench [--clients N] [--viewers N] [--seconds S] [--presses-per-second R]
//
// korvelin-live follows a journal with N feed clients (default 50) on --rmonitor and N page
// viewers (default 500) on /events, all over loopback, while presses are written to the
// journal R times a second (default 8) for S seconds (default 20): the time from each press's
// journal write until its passing record ($J) has reached every feed client (and its message
// every viewer), and the spacing of the heartbeats ($F) each client receives.
#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/live_process.hpp"
#include "support/temporary_directory.hpp"

namespace {

// Nanoseconds the process has run on a processor (the scheduler's own count).
double runNanoseconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns;
}

using Clock = std::chrono::steady_clock;
using korvelin::support::Connection;
using korvelin::support::LiveProcess;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p / 100 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// One connection and what has come over it: for a feed client its passings and the arrival
// of each heartbeat, for a viewer its messages.
struct Listener {
  std::unique_ptr<Connection> connection;
  bool feed = false;
  std::string pending;
  long passings = 0;
  long messages = 0;
  std::vector<Clock::time_point> heartbeats;
};

void readListener(Listener& listener) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::recv(listener.connection->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) return;
    const auto now = Clock::now();
    listener.pending.append(buffer, static_cast<std::size_t>(count));
    const std::string end = listener.feed ? "\r\n" : "}\n\n";
    std::size_t from = 0;
    for (std::size_t at; (at = listener.pending.find(end, from)) != std::string::npos; from = at + end.size()) {
      if (!listener.feed) {
        ++listener.messages;
      } else if (listener.pending.compare(from, 3, "$J,") == 0) {
        ++listener.passings;
      } else if (listener.pending.compare(from, 3, "$F,") == 0) {
        listener.heartbeats.push_back(now);
      }
    }
    listener.pending.erase(0, from);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  int clients = 50;
  int viewers = 500;
  double seconds = 20;
  double rate = 8;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--clients") clients = std::atoi(argv[i + 1]);
    else if (name == "--viewers") viewers = std::atoi(argv[i + 1]);
    else if (name == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (name == "--presses-per-second") rate = std::atof(argv[i + 1]);
  }
  const auto directory = korvelin::support::makeTemporaryDirectory("korvelin-feed-bench-");
  const auto journal = directory / "korvelin-journal-20240501-100000.txt";
  korvelin::support::appendTo(journal, korvelin::support::journalOpening());
  LiveProcess live(KORVELIN_LIVE_BINARY, directory, {"--max-connections", "5000", "--max-per-address", "5000",
                                                 "--rmonitor=0"});
  if (live.port() == 0 || live.feedPort() == 0) {
    std::fprintf(stderr, "korvelin-live did not start: %s\n", live.line().c_str());
    return 1;
  }

  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<Listener> all(static_cast<std::size_t>(clients + viewers));
  for (std::size_t i = 0; i < all.size(); ++i) {
    Listener& l = all[i];
    l.feed = i < static_cast<std::size_t>(clients);
    l.connection = std::make_unique<Connection>(l.feed ? live.feedPort() : live.port());
    if (!l.feed) l.connection->send("GET /events HTTP/1.1\r\nHost: bench\r\n\r\n");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = i;
    ::epoll_ctl(poller, EPOLL_CTL_ADD, l.connection->fd(), &event);
  }
  // Reads until every listener has what done() asks of it, or the deadline.
  auto waitForAll = [&](auto done, Clock::time_point deadline) {
    std::vector<epoll_event> events(1024);
    for (;;) {
      if (std::all_of(all.begin(), all.end(), done)) return true;
      if (Clock::now() > deadline) return false;
      const int ready = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), 20);
      for (int k = 0; k < ready; ++k) readListener(all[events[static_cast<std::size_t>(k)].data.u64]);
    }
  };
  // Every viewer has its first message and every client its first heartbeat.
  if (!waitForAll([](const Listener& l) { return l.feed ? !l.heartbeats.empty() : l.messages >= 1; },
                  Clock::now() + std::chrono::seconds(30))) {
    std::fprintf(stderr, "not every listener got the whole state\n");
    return 1;
  }
  // Idle but for the heartbeat: a run is on and nobody presses.
  const double idleSeconds = std::min(seconds, 10.0);
  std::fprintf(stderr, "%d feed clients and %d viewers, idle for %.0f s\n", clients, viewers, idleSeconds);
  double before = runNanoseconds(live.pid());
  waitForAll([](const Listener&) { return false; },
             Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idleSeconds)));
  const double idlePercent = (runNanoseconds(live.pid()) - before) / 1e9 / idleSeconds * 100;
  std::fprintf(stderr, "%d feed clients and %d viewers, %.0f presses a second for %.0f s\n", clients,
               viewers, rate, seconds);

  const int file = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  std::vector<double> feedLatencies;
  std::vector<double> viewerLatencies;
  const auto interval = std::chrono::duration<double>(1.0 / rate);
  const auto start = Clock::now();
  before = runNanoseconds(live.pid());
  double clock = 36005;
  for (int press = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++press) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(interval * press);
    // Heartbeats keep arriving while the next press waits.
    waitForAll([](const Listener&) { return false; }, due);
    const std::string line = korvelin::support::pressLine(press % 8 + 1, clock);
    clock += 0.25;
    const auto written = Clock::now();
    if (::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    bool feedDone = false;
    const bool reached = waitForAll(
        [&](const Listener& l) {
          if (!feedDone && std::all_of(all.begin(), all.begin() + clients,
                                       [&](const Listener& c) { return c.passings >= press + 1; })) {
            feedDone = true;
            feedLatencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
          }
          return l.feed ? l.passings >= press + 1 : l.messages >= press + 2;
        },
        written + std::chrono::seconds(5));
    if (!reached) {
      std::fprintf(stderr, "press %d never reached every listener\n", press);
      return 1;
    }
    viewerLatencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
  }
  ::close(file);
  const double loaded = std::chrono::duration<double>(Clock::now() - start).count();
  const double loadPercent = (runNanoseconds(live.pid()) - before) / 1e9 / loaded * 100;

  // The heartbeats' spacing, each client's own, its first (the one it was greeted with) left out.
  std::vector<double> offsets;
  for (int i = 0; i < clients; ++i) {
    const auto& beats = all[static_cast<std::size_t>(i)].heartbeats;
    for (std::size_t k = 2; k < beats.size(); ++k) {
      const double gap = std::chrono::duration<double, std::milli>(beats[k] - beats[k - 1]).count();
      offsets.push_back(std::fabs(gap - 1000.0));
    }
  }
  const double feedP99 = percentile(feedLatencies, 99);
  const double beatP99 = percentile(offsets, 99);
  const double beatWorst = offsets.empty() ? 0 : *std::max_element(offsets.begin(), offsets.end());
  std::printf("| figure | p50 | p99 | worst | goal |\n|---|---|---|---|---|\n");
  std::printf("| press to the passing record at every one of %d feed clients (%zu presses) | %.1f ms | %.1f ms | %.1f ms | p99 <= 50 ms: %s |\n",
              clients, feedLatencies.size(), percentile(feedLatencies, 50), feedP99,
              feedLatencies.empty() ? 0 : *std::max_element(feedLatencies.begin(), feedLatencies.end()),
              feedP99 <= 50 ? "met" : "NOT met");
  std::printf("| press to the message at every one of %d page viewers, beside them | %.1f ms | %.1f ms | %.1f ms | |\n",
              viewers, percentile(viewerLatencies, 50), percentile(viewerLatencies, 99),
              viewerLatencies.empty() ? 0 : *std::max_element(viewerLatencies.begin(), viewerLatencies.end()));
  std::printf("| heartbeat spacing off 1 s (%zu spacings) | %.1f ms | %.1f ms | %.1f ms | within 50 ms: %s |\n",
              offsets.size(), percentile(offsets, 50), beatP99, beatWorst,
              beatWorst <= 50 ? "met" : "NOT met");
  std::printf("| korvelin-live's processor time, idle with the heartbeat / under the presses | %.3f %% | %.2f %% | | of one core |\n",
              idlePercent, loadPercent);
  ::close(poller);
  all.clear();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return 0;
}
