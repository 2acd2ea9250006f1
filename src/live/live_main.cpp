// korvelin-live: the standings of the run being timed, served to every phone on the network.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "live/directory_watch.hpp"
#include "live/feed_server.hpp"
#include "live/journal_follower.hpp"
#include "live/live_server.hpp"
#include "live/network_address.hpp"
#include "live/process.hpp"
#include "live/timer_input.hpp"
#include "decisions/decisions.hpp"
#include "event/event_file.hpp"
#include "journal/journal_reader.hpp"
#include "meeting/day.hpp"
#include "meeting/day_sheet.hpp"
#include "page/pages.hpp"
#include "page/standings_json.hpp"
#include "rmonitor/rmonitor_feed.hpp"
#include "speak/events.hpp"
#include "speak/speaker.hpp"
#include "speak/system_voice.hpp"
#include "standings/standings.hpp"
#include "system/clock.hpp"
#include "system/command_options.hpp"
#include "system/files.hpp"

namespace {

namespace asio = boost::asio;
using namespace korvelin;

constexpr const char* kUsage =
    "Usage: korvelin-live [OPTION]... [DIRECTORY]\n"
    "\n"
    "Serves the standings of the run that korvelin is timing as a web page for the\n"
    "phones on the network: it follows the newest korvelin journal in DIRECTORY\n"
    "(default the working directory) and goes on to the next when a new run starts.\n"
    "\n"
    "  -p, --port PORT            listen on PORT (default 8080; 0 picks a free one)\n"
    "  -b, --bind ADDRESS         listen on ADDRESS only (default every interface)\n"
    "      --max-connections N    turn connections beyond N away with 503 (default 1000)\n"
    "      --max-per-address N    and those beyond N from one address (default 16)\n"
    "      --idle-timeout SECONDS close a connection silent this long in a request\n"
    "                             (default 15; the event stream has none)\n"
    "      --rmonitor[=PORT]      also send the RMonitor timing protocol to the\n"
    "                             scoreboards and results apps that connect over TCP\n"
    "                             to PORT (default 50000)\n"
    "      --max-feed-clients N   close feed clients beyond N as they connect\n"
    "                             (default 200)\n"
    "      --title TEXT           head the page, /standings.json and the feed with\n"
    "                             the event, class or heat\n"
    "      --speak[=WHAT]         also say the race aloud, as korvelin-speak does,\n"
    "                             for a loudspeaker beside the page; WHAT a comma\n"
    "                             list among presses, positions, leader, flags,\n"
    "                             finish, corrections\n"
    "      --voice VOICE          the voice (espeak-ng -v; on Windows a part of an\n"
    "                             installed voice's name)\n"
    "      --rate WORDS           words a minute, 80 to 500\n"
    "      --max-wait SECONDS     drop an announcement waiting longer (default 3)\n"
    "      --speech-program PATH  say each phrase with PATH (default espeak-ng)\n"
    "      --event FILE           the event file; with a club's day in it, serve the\n"
    "                             day's sheet at /meeting from the journals beside\n"
    "                             the one followed, and head the page with the run\n"
    "                             on track and the next\n"
    "      --parent PID           end when the process PID ends\n"
    "      --from-timer           follow only the journal korvelin names on standard\n"
    "                             input (how korvelin --live starts it), not DIRECTORY\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "\n"
    "Routes: / (the page), /standings.json, /events (Server-Sent Events), /laps.csv,\n"
    "/meeting (the day's sheet, with --event).\n"
    "Once listening it prints the page's address on one line: Live: http://ADDRESS:PORT/\n"
    "and with --rmonitor the feed's on the next: RMonitor: ADDRESS:PORT\n"
    "Exit status: 0 when stopped, 1 when it cannot listen, watch or speak, 2 for a\n"
    "wrong command line. See korvelin-live(1).\n";

enum Option {
  kPort, kBind, kMaxConnections, kIdleTimeout, kParent, kHelp, kVersion, kRmonitor,
  kMaxPerAddress, kMaxFeedClients, kFromTimer, kTitle, kSpeak, kVoice, kRate, kMaxWait, kSpeechProgram, kEvent
};

struct Settings {
  std::uint16_t port = 8080;
  std::string bind;
  std::string directory;
  live::ServerLimits limits;
  long parent = 0;
  std::optional<std::uint16_t> feedPort;  ///< --rmonitor: the feed's port.
  live::FeedLimits feedLimits;
  bool fromTimer = false;  ///< --from-timer: the timer names the journal on standard input.
  std::string title;  ///< --title: the event, class or heat.
  std::optional<speak::Choice> speak;  ///< --speak: what is said aloud.
  speak::VoiceOptions voice;           ///< --voice, --rate, --speech-program.
  double maxWait = 3.0;                ///< --max-wait: seconds.
  std::string eventFile;  ///< --event: the event file; empty without one.
};

int usageError(const std::string& message) {
  std::cerr << "korvelin-live: " << message << " (try 'korvelin-live --help')\n";
  return 2;
}

bool readWhole(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || number < low || number > high) return false;
  value = number;
  return true;
}

// The settings, or an exit status: 0 after --help or --version, 2 for a wrong command line.
int readSettings(int argc, char* argv[], Settings& settings) {
  static const std::vector<system::OptionDef> options = {
      {"port", 'p', true},         {"bind", 'b', true},  {"max-connections", 0, true},
      {"idle-timeout", 0, true},   {"parent", 0, true},  {"help", 'h', false},
      {"version", 'V', false},     {"rmonitor", 0, false, true},
      {"max-per-address", 0, true}, {"max-feed-clients", 0, true}, {"from-timer", 0, false},
      {"title", 0, true},          {"speak", 0, false, true}, {"voice", 0, true},
      {"rate", 0, true},           {"max-wait", 0, true}, {"speech-program", 0, true}, {"event", 0, true}};
  const system::CommandOptions given =
      system::readCommandOptions(system::commandArguments(argc, argv), options);
  if (!given.error.empty()) return usageError(given.error);
  for (const auto& option : given.given) {
    long value = 0;
    switch (option.option) {
      case kPort:
        if (!readWhole(option.value, 0, 65535, value)) return usageError("the port is 0 to 65535");
        settings.port = static_cast<std::uint16_t>(value);
        break;
      case kBind:
        settings.bind = option.value;
        break;
      case kMaxConnections:
        if (!readWhole(option.value, 1, 100000, value)) {
          return usageError("--max-connections takes 1 to 100000");
        }
        settings.limits.maxConnections = static_cast<std::size_t>(value);
        break;
      case kMaxPerAddress:
        if (!readWhole(option.value, 1, 100000, value)) {
          return usageError("--max-per-address takes 1 to 100000");
        }
        settings.limits.maxPerAddress = static_cast<std::size_t>(value);
        break;
      case kMaxFeedClients:
        if (!readWhole(option.value, 1, 100000, value)) {
          return usageError("--max-feed-clients takes 1 to 100000");
        }
        settings.feedLimits.maxClients = static_cast<std::size_t>(value);
        break;
      case kIdleTimeout: {
        char* end = nullptr;
        const double seconds = std::strtod(option.value.c_str(), &end);
        if (option.value.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400) {
          return usageError("--idle-timeout takes seconds above 0");
        }
        settings.limits.idleTimeout = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        break;
      }
      case kParent:
        if (!readWhole(option.value, 1, 0x7fffffffL, value)) return usageError("--parent takes a process id");
        settings.parent = value;
        break;
      case kRmonitor:
        if (option.value.empty()) {
          settings.feedPort = live::kDefaultFeedPort;
        } else if (readWhole(option.value, 0, 65535, value)) {
          settings.feedPort = static_cast<std::uint16_t>(value);
        } else {
          return usageError("the port of --rmonitor is 0 to 65535");
        }
        break;
      case kFromTimer:
        settings.fromTimer = true;
        break;
      case kTitle:
        settings.title = option.value;
        break;
      case kSpeak: {
        std::string error;
        settings.speak = speak::readChoice(option.value, &error);
        if (!settings.speak) return usageError(error);
        break;
      }
      case kVoice:
        settings.voice.voice = option.value;
        break;
      case kRate: {
        std::string error;
        const auto rate = speak::readRate(option.value, &error);
        if (!rate) return usageError(error);
        settings.voice.rate = *rate;
        break;
      }
      case kMaxWait: {
        std::string error;
        const auto seconds = speak::readMaxWait(option.value, &error);
        if (!seconds) return usageError(error);
        settings.maxWait = *seconds;
        break;
      }
      case kSpeechProgram:
        settings.voice.program = option.value;
        break;
      case kEvent:
        if (option.value.empty()) return usageError("the event file's name is empty");
        settings.eventFile = option.value;
        break;
      case kHelp:
        std::cout << kUsage;
        return 0;
      case kVersion:
        std::cout << "korvelin-live 1.0\n";
        return 0;
      default:
        break;
    }
  }
  if (given.operands.size() > 1) return usageError("unexpected argument '" + given.operands[1] + "'");
  if (!given.operands.empty()) settings.directory = given.operands[0];
  if (!settings.speak && (!settings.voice.voice.empty() || settings.voice.rate != 0 ||
                          settings.voice.program != speak::VoiceOptions().program)) {
    return usageError("--voice, --rate and --speech-program go with --speak");
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  Settings settings;
  if (const int status = readSettings(argc, argv, settings); status >= 0) return status;
  live::prepareProcess();
  system::FileSystem& files = system::systemFileSystem();
  // A bad event file is refused before the server listens, as the timer refuses it.
  std::optional<meeting::Programme> programme;
  if (!settings.eventFile.empty()) {
    event::EventFile event;
    if (std::string error; !event::loadEventFile(files, settings.eventFile, &event, &error)) {
      std::cerr << "korvelin-live: " << error << "\n";
      return 2;
    }
    programme = std::move(event.programme);
  }

  asio::io_context io(1);
  system::SystemClock clock;
  // The state directory too: the timer's journal goes there when the working directory takes
  // none, and so does a resumed run whose journal can no longer be written.
  std::vector<std::string> directories = {settings.directory};
  if (const std::string state = files.stateDirectory();
      !state.empty() && state != settings.directory) {
    system::FileFailure ignored = system::FileFailure::kNone;
    if (files.makeDirectories(state, &ignored)) directories.push_back(state);
  }
  live::JournalFollower follower(files, directories);
  // Started by a timer, the page is that timer's alone: another timer's journal in the same
  // folder, newer or not, is never shown.
  if (settings.fromTimer) follower.followTimer();
  follower.look();
  // The standings change only with the journal: kept up to date by the follower as each
  // line is read, a press applied to what the press before left, for the page and the feed
  // alike; a document made between changes only takes the clock afresh.
  // The event's title as the journal holds it, unless --title names another.
  auto title = [&] { return settings.title.empty() ? follower.run().setUp().title : settings.title; };
  // The club's day of the event file's programme, from the journals in the folder of the one
  // followed: read again when the run followed changes, starts or ends, or a file comes to
  // the folder or goes, and not at every press.
  meeting::Day day;
  std::string underWay;  // the run of the day that the followed journal names
  std::string dayJournal;
  std::string dayFolder;
  bool dayFinished = false;
  std::vector<std::string> dayFiles;
  // When each of the folder's decisions files was last written, in dayFiles' order: race
  // control's decision on a run already held changes the day's points.
  std::vector<std::optional<std::int64_t>> dayDecisions;
  bool dayRead = false;
  // True when the day was read again.
  const auto lookAtTheDay = [&] {
    if (!programme) return false;
    const std::string& journalPath = follower.path();
    const std::string folder = journalPath.empty() ? settings.directory : live::folderOf(journalPath);
    std::vector<std::string> names;
    system::FileFailure failure = system::FileFailure::kNone;
    files.listDirectory(folder, &names, &failure);
    std::sort(names.begin(), names.end());
    std::vector<std::optional<std::int64_t>> decided;
    for (const std::string& name : names) {
      if (name.ends_with(decisions::kDecisionsEnding)) {
        decided.push_back(files.lastWriteTime(files.pathIn(folder, name)));
      }
    }
    const bool finished = follower.run().finished();
    if (dayRead && journalPath == dayJournal && finished == dayFinished && names == dayFiles &&
        decided == dayDecisions) {
      return false;
    }
    if (!dayRead || journalPath != dayJournal) {
      std::string text;
      underWay = journalPath.empty() ||
                         !files.readFile(journalPath, journal::kMaxJournalBytes, &text, &failure)
                     ? std::string()
                     : meeting::journalRunName(text);
    }
    dayRead = true;
    dayJournal = journalPath;
    dayFolder = folder;
    dayFinished = finished;
    dayFiles = std::move(names);
    dayDecisions = std::move(decided);
    day = meeting::readDay(files, dayFolder, *programme);
    return true;
  };
  lookAtTheDay();
  const auto dayInfo = [&]() -> std::optional<page::DayInfo> {
    if (!programme) return std::nullopt;
    // A run is on track from its start key to its finish; the timer's coming session is the
    // next run's grid, not a run on track.
    const run::RunModel& run = follower.run();
    const bool onTrack = !follower.coming() && run.started() && !run.finished();
    const meeting::DayHeading heading =
        meeting::dayHeading(*programme, day, onTrack ? underWay : std::string());
    return page::DayInfo{programme->meeting, heading.on, heading.next};
  };
  auto info = [&] {
    return page::DocumentInfo{follower.name(), follower.date(), clock.clockSeconds(), title(),
                              true, dayInfo()};
  };
  auto document = [&] { return page::standingsJson(follower.standings(), info()); };
  live::LiveServer server(io, settings.limits, page::livePage(), document);
  if (programme) server.serveMeeting(meeting::daySheet(*programme, day));
  // The messages' ids go on from the start time in microseconds: a phone that comes back with
  // the id of a run of korvelin-live before this one is given the whole state, not changes
  // after another program's message of that number.
  server.numberFrom(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count()));
  auto lapTable = [&] { return follower.csv(); };
  // A viewer gets the whole document when it connects (made then, by document), and after it
  // each press's change: its size is that of the press, not of the race.
  page::DocumentChanges changes;
  changes.next(follower.standings(), info());
  server.publish({document(), lapTable});

  // The RMonitor feed beside the page: its records follow every change of the journal, its
  // heartbeat ticks every second and its whole state goes out again every 30 seconds.
  rmonitor::Feed feed;
  auto feedFacts = [&] {
    return rmonitor::RunFacts{follower.name(), follower.date(), clock.clockSeconds(), title()};
  };
  feed.update(follower.run(), follower.standings(), feedFacts());
  std::optional<live::FeedServer> feedServer;
  if (settings.feedPort) {
    feedServer.emplace(io, settings.feedLimits, [&] { return feed.greeting(clock.clockSeconds()); });
  }

  std::string error;
  if (!server.listen(settings.bind, settings.port, &error) ||
      (feedServer && !feedServer->listen(settings.bind, *settings.feedPort, &error))) {
    std::cerr << "korvelin-live: " << error << "\n";
    return 1;
  }
  // The loudspeaker beside the page: the same speaker as korvelin-speak's, on this loop, its
  // voice's end waking it as a connection does.
  const auto steadyNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  std::unique_ptr<speak::Speaker> speaker;
  std::unique_ptr<speak::Voice> voice;
  if (settings.speak) {
    voice = speak::openSystemVoice(io, settings.voice, [&] { speaker->voiceEnded(steadyNow()); }, &error);
    if (!voice) {
      std::cerr << "korvelin-live: " << error << "\n";
      return 1;
    }
    speaker = std::make_unique<speak::Speaker>(*voice, *settings.speak, settings.maxWait, [](const std::string& why) {
      std::cerr << "korvelin-live: " << why << std::endl;
    });
    speaker->look(follower.run(), steadyNow());
  }
  const auto publishChange = [&] {
    if (lookAtTheDay()) server.serveMeeting(meeting::daySheet(*programme, day));
    // The scoreboards first: their few records go out before the page's hundreds of viewers
    // are served, so that their latency does not grow with the number of phones. A journal
    // just created and not yet readable keeps the run before it: the feed waits for the new
    // run rather than reset its clients onto the old one.
    if (feedServer && follower.error().empty()) {
      feedServer->send(feed.update(follower.run(), follower.standings(), feedFacts()));
    }
    // The loudspeaker next: handing a phrase over takes no longer than the feed's records.
    if (speaker) speaker->look(follower.run(), steadyNow());
    server.publish({std::string(), lapTable, changes.next(follower.standings(), info())});
  };
  const auto changed = [&] {
    // A journal copied into the folder changes the day, not the run followed.
    if (follower.look() || (programme && lookAtTheDay())) {
      if (programme) server.serveMeeting(meeting::daySheet(*programme, day));
      publishChange();
    }
  };
  // The timer's journal is watched in its own folder, whichever that is, from when it is named.
  live::FolderWatches watches;
  std::unique_ptr<live::TimerInput> timerInput;
  if (settings.fromTimer) {
    timerInput = live::readTimerInput(io, [&](const std::string& line) {
      const std::size_t blank = line.find(' ');
      const std::string_view word = std::string_view(line).substr(0, blank);
      const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
      if (word == live::kFollowWord && !rest.empty()) {
        std::string failure;
        if (!watches.watch(io, live::folderOf(rest), changed, &failure)) {
          std::cerr << "korvelin-live: " << failure << std::endl;
        }
        follower.followJournal(rest);
        changed();
      } else if (word == live::kComingWord) {
        if (const std::optional<run::SetUp> setUp = journal::readSetUpFields(rest)) {
          follower.showComing(*setUp);
          publishChange();
        }
      }
    }, &error);
    if (!timerInput) {
      std::cerr << "korvelin-live: " << error << "\n";
      return 1;
    }
  }
  for (std::size_t i = 0; !settings.fromTimer && i < directories.size(); ++i) {
    // The folder given must be watched; the state directory is followed where it can be.
    if (!watches.watch(io, directories[i], changed, &error) && i == 0) {
      std::cerr << "korvelin-live: " << error << "\n";
      return 1;
    }
  }

  // Each tick at a whole number of periods after the first, so that the beats never drift.
  asio::steady_timer heartbeat(io);
  asio::steady_timer refresh(io);
  constexpr std::chrono::seconds kHeartbeat{1};
  constexpr std::chrono::seconds kRefresh{30};
  std::function<void()> beat = [&] {
    heartbeat.expires_at(heartbeat.expiry() + kHeartbeat);
    heartbeat.async_wait([&](const boost::system::error_code& code) {
      if (code) return;
      feedServer->send(feed.heartbeat(clock.clockSeconds()));
      beat();
    });
  };
  std::function<void()> again = [&] {
    refresh.expires_at(refresh.expiry() + kRefresh);
    refresh.async_wait([&](const boost::system::error_code& code) {
      if (code) return;
      feedServer->send(feed.refresh());
      again();
    });
  };
  if (feedServer) {
    const auto now = asio::steady_timer::clock_type::now();
    heartbeat.expires_at(now);
    refresh.expires_at(now);
    beat();
    again();
  }

  std::unique_ptr<live::ParentWatch> parent;
  if (settings.parent != 0) {
    parent = live::watchParent(io, settings.parent, [&] { io.stop(); }, &error);
    if (!parent) {
      std::cerr << "korvelin-live: " << error << "\n";
      return 1;
    }
  }
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });

  const std::string address = settings.bind.empty() ? live::networkAddress() : settings.bind;
  const bool v6 = address.find(':') != std::string::npos;
  const std::string host = v6 ? "[" + address + "]" : address;
  std::cout << "Live: http://" << host << ":" << server.port() << "/" << std::endl;
  if (feedServer) std::cout << "RMonitor: " << host << ":" << feedServer->port() << std::endl;
  io.run();
  if (feedServer) feedServer->stop();
  server.stop();
  return 0;
}
