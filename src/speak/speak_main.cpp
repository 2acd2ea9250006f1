// korvelin-speak: the run being timed, said aloud by the system's speech program, one phrase
// at a time, never late and never wrong.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "journal/journal_reader.hpp"
#include "live/directory_watch.hpp"
#include "live/journal_follower.hpp"
#include "live/process.hpp"
#include "live/timer_input.hpp"
#include "speak/events.hpp"
#include "speak/phrases.hpp"
#include "speak/speech_queue.hpp"
#include "system/child_process.hpp"
#include "system/command_options.hpp"
#include "system/files.hpp"

namespace {

namespace asio = boost::asio;
using namespace korvelin;

constexpr const char* kUsage =
    "Usage: korvelin-speak [OPTION]...\n"
    "\n"
    "Says the run that korvelin is timing aloud through espeak-ng: each press, the\n"
    "flags, each car's finish and the corrections. Started by korvelin --speak, it\n"
    "follows the journal korvelin names on standard input.\n"
    "\n"
    "      --speak WHAT           a comma list among presses, positions, leader,\n"
    "                             flags, finish, corrections (default presses,\n"
    "                             flags,finish,corrections)\n"
    "      --voice VOICE          the speech program's voice (espeak-ng -v)\n"
    "      --rate WORDS           words a minute (espeak-ng -s; default its own)\n"
    "      --max-wait SECONDS     drop an announcement waiting longer (default 3)\n"
    "      --speech-program PATH  say each phrase with PATH [-v VOICE] [-s WORDS]\n"
    "                             PHRASE (default espeak-ng)\n"
    "      --parent PID           end when the process PID ends\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "\n"
    "Exit status: 0 when stopped, 1 without a speech program or standard input, 2 for\n"
    "a wrong command line. See korvelin-speak(1).\n";

enum Option { kSpeak, kVoice, kRate, kMaxWait, kSpeechProgram, kParent, kHelp, kVersion };

struct Settings {
  speak::Choice choice;
  std::string voice;
  std::string rate;
  double maxWait = 3.0;
  std::string program = "espeak-ng";
  long parent = 0;
};

int usageError(const std::string& message) {
  std::cerr << "korvelin-speak: " << message << " (try 'korvelin-speak --help')\n";
  return 2;
}

int readSettings(int argc, char* argv[], Settings& settings) {
  static const std::vector<system::OptionDef> options = {
      {"speak", 0, true},  {"voice", 0, true},  {"rate", 0, true},    {"max-wait", 0, true},
      {"speech-program", 0, true}, {"parent", 0, true}, {"help", 'h', false}, {"version", 'V', false}};
  const system::CommandOptions given =
      system::readCommandOptions(system::commandArguments(argc, argv), options);
  if (!given.error.empty()) return usageError(given.error);
  for (const auto& option : given.given) {
    char* end = nullptr;
    switch (option.option) {
      case kSpeak: {
        std::string error;
        const auto choice = speak::readChoice(option.value, &error);
        if (!choice) return usageError(error);
        settings.choice = *choice;
        break;
      }
      case kVoice: settings.voice = option.value; break;
      case kRate: {
        const long rate = std::strtol(option.value.c_str(), &end, 10);
        if (option.value.empty() || *end != '\0' || rate < 80 || rate > 500) {
          return usageError("--rate takes 80 to 500 words a minute");
        }
        settings.rate = option.value;
        break;
      }
      case kMaxWait: {
        const double seconds = std::strtod(option.value.c_str(), &end);
        if (option.value.empty() || *end != '\0' || !(seconds > 0) || seconds > 60) {
          return usageError("--max-wait takes seconds above 0, at most 60");
        }
        settings.maxWait = seconds;
        break;
      }
      case kSpeechProgram: settings.program = option.value; break;
      case kParent: {
        const long pid = std::strtol(option.value.c_str(), &end, 10);
        if (option.value.empty() || *end != '\0' || pid < 1) return usageError("--parent takes a process id");
        settings.parent = pid;
        break;
      }
      case kHelp: std::cout << kUsage; return 0;
      case kVersion: std::cout << "korvelin-speak 1.0\n"; return 0;
      default: break;
    }
  }
  if (!given.operands.empty()) return usageError("unexpected argument '" + given.operands[0] + "'");
  return -1;
}

// The full path of a program found on PATH (posix_spawn does not search it); the name as
// given when it holds a slash or is found nowhere.
std::string onPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t colon = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, colon - start) + "/" + name;
    std::error_code error;
    if (colon > start && std::filesystem::is_regular_file(candidate, error)) return candidate;
    start = colon + 1;
  }
  return name;
}

}  // namespace

int main(int argc, char* argv[]) {
  Settings settings;
  if (const int status = readSettings(argc, argv, settings); status >= 0) return status;
  live::prepareProcess();
  const std::string program = onPath(settings.program);
  // Without a voice the speaker says so and ends, so that the timer's row 2 tells the operator,
  // rather than go on in silence.
  std::error_code missing;
  if (!std::filesystem::is_regular_file(program, missing)) {
    std::cerr << "korvelin-speak: cannot find the speech program " << settings.program << std::endl;
    return 1;
  }

  asio::io_context io(1);
  system::FileSystem& files = system::systemFileSystem();
  live::JournalFollower follower(files, {});
  follower.followTimer();
  speak::Announcer announcer;
  speak::SpeechQueue queue(settings.maxWait);
  const speak::Phrases& words = speak::english();
  const auto steadyNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };

  // One utterance at a time: the next phrase is taken from the queue only once the voice has
  // ended, so that it is the freshest one then.
  std::unique_ptr<system::ChildProcess> voice;
  std::string failure;  // why the last phrase could not be said, once said on standard error
  const auto speakNext = [&] {
    if (voice && voice->running()) return;
    voice.reset();
    const auto said = queue.take(steadyNow());
    if (!said) return;
    std::vector<std::string> arguments;
    if (!settings.voice.empty()) arguments.insert(arguments.end(), {"-v", settings.voice});
    if (!settings.rate.empty()) arguments.insert(arguments.end(), {"-s", settings.rate});
    arguments.push_back(speak::say(words, follower.run().setUp(), *said));
    std::string error;
    voice = system::startChildProcess(program, arguments, &error);
    if (!voice && error != failure) {
      failure = error;
      std::cerr << "korvelin-speak: " << error << std::endl;
    }
  };
  // The end of each voice wakes the loop; no look at the clock in between.
  asio::signal_set ended(io, SIGCHLD);
  std::function<void()> awaitEnd = [&] {
    ended.async_wait([&](const boost::system::error_code& code, int) {
      if (code) return;
      speakNext();
      awaitEnd();
    });
  };
  awaitEnd();

  const auto changed = [&] {
    if (!follower.look()) return;
    const double now = steadyNow();
    for (const speak::Event& event : announcer.next(follower.run())) {
      queue.push(event, now, settings.choice.speaks(event.kind));
    }
    speakNext();
  };
  std::vector<std::unique_ptr<live::DirectoryWatch>> watches;
  std::vector<std::string> watched;
  std::string error;
  auto input = live::readTimerInput(io, [&](const std::string& line) {
    const std::size_t blank = line.find(' ');
    if (line.substr(0, blank) != live::kFollowWord || blank == std::string::npos) return;
    const std::string path = line.substr(blank + 1);
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string()
                               : slash == 0                ? path.substr(0, 1)
                                                           : path.substr(0, slash);
    if (std::find(watched.begin(), watched.end(), folder) == watched.end()) {
      std::string watchError;
      if (auto watch = live::watchDirectory(io, folder, changed, &watchError)) {
        watches.push_back(std::move(watch));
        watched.push_back(folder);
      } else {
        std::cerr << "korvelin-speak: " << watchError << std::endl;
      }
    }
    follower.followJournal(path);
    changed();
  }, &error);
  if (!input) {
    std::cerr << "korvelin-speak: " << error << "\n";
    return 1;
  }
  std::unique_ptr<live::ParentWatch> parent;
  if (settings.parent != 0) {
    parent = live::watchParent(io, settings.parent, [&] { io.stop(); }, &error);
    if (!parent) {
      std::cerr << "korvelin-speak: " << error << "\n";
      return 1;
    }
  }
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
  std::cout << "Speak: on" << std::endl;
  io.run();
  return 0;
}
