// korvelin-speak: the run being timed, said aloud by the system's speech program, one phrase
// at a time, never late and never wrong.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "journal/journal_reader.hpp"
#include "live/directory_watch.hpp"
#include "live/journal_follower.hpp"
#include "live/process.hpp"
#include "live/timer_input.hpp"
#include "speak/events.hpp"
#include "speak/speaker.hpp"
#include "speak/system_voice.hpp"
#include "system/command_options.hpp"
#include "system/files.hpp"

namespace {

namespace asio = boost::asio;
using namespace korvelin;

// The 3 seconds named here are set in Settings::maxWait, so the two have to change together.
constexpr const char* kUsage =
    "Usage: korvelin-speak [OPTION]...\n"
    "\n"
    "Says the run that korvelin is timing aloud through the system's speech\n"
    "(espeak-ng; SAPI on Windows): each press, the flags, each car's finish and the\n"
    "corrections. Started by korvelin --speak, it follows the journal korvelin names\n"
    "on standard input.\n"
    "\n"
    "      --speak WHAT           a comma list among presses, positions, leader,\n"
    "                             flags, finish, corrections (default presses,\n"
    "                             flags,finish,corrections)\n"
    "      --voice VOICE          the voice (espeak-ng -v; on Windows a part of an\n"
    "                             installed voice's name)\n"
    "      --rate WORDS           words a minute, 80 to 500 (espeak-ng -s; default\n"
    "                             the voice's own)\n"
    "      --max-wait SECONDS     drop an announcement waiting longer (default 3)\n"
    "      --speech-program PATH  say each phrase with PATH [-v VOICE] [-s WORDS]\n"
    "                             PHRASE (default espeak-ng; not on Windows)\n"
    "      --parent PID           end when the process PID ends\n"
    "  -h, --help                 show this help and exit\n"
    "  -V, --version              show the version and exit\n"
    "\n"
    "Exit status: 0 when stopped, 1 without a speech program, a voice or standard\n"
    "input, 2 for a wrong command line. See korvelin-speak(1).\n";

// readSettings compares these with the option numbers that parsing gives back, so they must stay
// in the order of its options table.
enum Option { kSpeak, kVoice, kRate, kMaxWait, kSpeechProgram, kParent, kHelp, kVersion };

struct Settings {
  speak::Choice choice;
  speak::VoiceOptions voice;
  double maxWait = 3.0;
  // 0 means no process is watched; readSettings refuses a pid below 1, so the command line cannot
  // ask for it.
  long parent = 0;
};

int usageError(const std::string& message) {
  std::cerr << "korvelin-speak: " << message << " (try 'korvelin-speak --help')\n";
  return 2;
}

// Fills settings and returns -1 when the program is to go on, or else the exit status: 0 after the
// help or the version, 2 after an error. The first wrong value ends the reading, and an option
// handled later replaces the value of an earlier one of its kind.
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
      case kVoice: settings.voice.voice = option.value; break;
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
      case kSpeechProgram: settings.voice.program = option.value; break;
      case kParent: {
        const long pid = std::strtol(option.value.c_str(), &end, 10);
        // *end is the first character strtol did not use, so "12x" is refused although 12 was read
        // from it.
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

}  // namespace

int main(int argc, char* argv[]) {
  Settings settings;
  if (const int status = readSettings(argc, argv, settings); status >= 0) return status;
  live::prepareProcess();

  // Only main runs this context, so its handlers come one after another and can share follower,
  // speaker and watches without a lock.
  asio::io_context io(1);
  system::FileSystem& files = system::systemFileSystem();
  live::JournalFollower follower(files, {});
  follower.followTimer();
  // The steady clock does not jump when the system's time is set, so the waits measured in the
  // queue stay true.
  const auto steadyNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  // Without a voice the speaker says so and ends, so that the timer's row 2 tells the operator,
  // rather than go on in silence.
  std::string error;
  // Declared before the voice because the voice's callback refers to it, and filled after, since
  // Speaker needs an open voice. The callback must not run while this is null; the POSIX voice
  // calls it from its SIGCHLD wait, which completes only inside io.run().
  std::unique_ptr<speak::Speaker> speaker;
  const auto voice = speak::openSystemVoice(io, settings.voice, [&] { speaker->voiceEnded(steadyNow()); }, &error);
  if (!voice) {
    std::cerr << "korvelin-speak: " << error << std::endl;
    return 1;
  }
  speaker = std::make_unique<speak::Speaker>(*voice, settings.choice, settings.maxWait, [](const std::string& why) {
    std::cerr << "korvelin-speak: " << why << std::endl;
  });

  // Runs on a folder change and once when a journal is named; the speaker sees the run only when
  // follower.look() returns true.
  const auto changed = [&] {
    if (follower.look()) speaker->look(follower.run(), steadyNow());
  };
  live::FolderWatches watches;
  auto input = live::readTimerInput(io, [&](const std::string& line) {
    const std::size_t blank = line.find(' ');
    // A line without a blank names no path and is passed over, as is one with another first word.
    // Only the first blank splits the line, so a path may hold blanks of its own.
    if (line.substr(0, blank) != live::kFollowWord || blank == std::string::npos) return;
    const std::string path = line.substr(blank + 1);
    std::string watchError;
    // A folder that cannot be watched is reported, but its journal is still followed and looked at
    // once.
    if (!watches.watch(io, live::folderOf(path), changed, &watchError)) {
      std::cerr << "korvelin-speak: " << watchError << std::endl;
    }
    follower.followJournal(path);
    // What the journal already holds may bring no folder change, so it is looked at here.
    changed();
  }, &error);
  if (!input) {
    std::cerr << "korvelin-speak: " << error << "\n";
    return 1;
  }
  std::unique_ptr<live::ParentWatch> parent;
  if (settings.parent != 0) {
    // Stopping the context makes io.run() return, so the parent's end leads to status 0, as SIGINT
    // and SIGTERM do.
    parent = live::watchParent(io, settings.parent, [&] { io.stop(); }, &error);
    if (!parent) {
      std::cerr << "korvelin-speak: " << error << "\n";
      return 1;
    }
  }
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
  // Comes only once the voice, the input and any parent watch are open; endl flushes it, so a
  // reader at the other end of a pipe gets it before io.run() blocks.
  std::cout << "Speak: on" << std::endl;
  io.run();
  return 0;
}
