/*
 * Turns the program's arguments into a checked CommandLine, then either does a one-shot job with
 * it or finds the journal a resumed run goes on with. readCommandLine comes first and fills the
 * structure that runTool and loadEvent take. runTool reads the named journal, or the event file
 * and its folder, and hands the result to writeOutput or, for race control, to addDecision.
 * findResumePoint and findInterruptedRun share takeJournal, which leaves the journal open for the
 * run's further presses. Failures travel up as a false return with a message, and the tools turn
 * them into exit status 1 for output that cannot be written and 2 for input that cannot be used.
 */
#include "shell/command_line.hpp"

#include <ctime>
#include <ostream>
#include <utility>
#include <vector>

#include "journal/decisions_file.hpp"
#include "journal/journal.hpp"
#include "journal/lap_table_csv.hpp"
#include "meeting/day.hpp"
#include "meeting/day_sheet.hpp"
#include "page/results_sheet.hpp"
#include "report/report.hpp"
#include "report/report_file.hpp"
#include "run/session.hpp"
#include "shell/live_link.hpp"
#include "speak/events.hpp"
#include "speak/speaker.hpp"
#include "system/command_options.hpp"

namespace korvelin::shell {
namespace {

// Plain text typed by hand: its option names, ports and ranges are not built from the constants
// and the table the parser uses, so a change there has to be repeated here.
constexpr const char* kUsage =
    "Usage: korvelin [--race TIME|LAPS] [--live[=PORT] [--rmonitor[=PORT]]\n"
    "                [--title TEXT]] [--event FILE [--run NAME]] [--resume [JOURNAL]]\n"
    "       korvelin --report JOURNAL [-o FILE]\n"
    "       korvelin --csv JOURNAL [-o FILE]\n"
    "       korvelin --results JOURNAL [--title TEXT] [--marks] [-o FILE]\n"
    "       korvelin --event FILE --meeting FOLDER [-o FILE]\n"
    "       korvelin --penalty JOURNAL CAR (+SECONDS|-LAPS|stop-go|dsq) [REASON]\n"
    "       korvelin --driver JOURNAL CAR STINT NAME\n"
    "       korvelin --withdraw-decision JOURNAL N\n"
    "\n"
    "A lap timer for up to eight cars in an 80x25 terminal. Without options it starts\n"
    "the program, first offering to go on with a run that the quit question did not\n"
    "end. Every run is journaled, press by press, to a new file\n"
    "korvelin-journal-YYYYMMDD-HHMMSS.txt in the working directory.\n"
    "\n"
    "  --race TIME|LAPS    time races, not practice: a race of a time (20min,\n"
    "                      1h30min, 90s) or of a number of laps (15laps); the\n"
    "                      chequered flag falls for the leader, then for each car\n"
    "                      at its next crossing\n"
    "  --event FILE        an event file (TOML): a team race's title, session,\n"
    "                      units, track length, rules and entries, or a club\n"
    "                      day's programme; the options given here win over it\n"
    "  --run NAME          with --event: time the run NAME of the file's day: its\n"
    "                      session, the cars of its classes; the journal names it\n"
    "  --resume [JOURNAL]  go on with the run of JOURNAL after the program was ended\n"
    "                      (a crash, a kill, a power cut); without JOURNAL the newest\n"
    "                      journal that the quit question did not end\n"
    "  --report JOURNAL    write the report of the journal's run, as key 8 saves it\n"
    "  --csv JOURNAL       write the journal's laps as CSV, one row per lap\n"
    "  --results JOURNAL   write the journal's results sheet, a web page to print\n"
    "  --meeting FOLDER    with --event: the day from the journals of its runs in\n"
    "                      FOLDER: each run's results, the next grid, the points;\n"
    "                      as text, or the day's sheet (a page per class) when -o\n"
    "                      names an .html file\n"
    "  --penalty JOURNAL   race control: a penalty for CAR, added to the journal's\n"
    "                      decisions file: seconds added, laps taken off, a\n"
    "                      stop-and-go to serve, or disqualified; with its reason\n"
    "  --driver JOURNAL    race control: who drove the car's stint STINT\n"
    "  --withdraw-decision JOURNAL\n"
    "                      race control: decision N taken back\n"
    "  --live[=PORT]       serve the standings to the phones on the network with\n"
    "                      korvelin-live (port 8080 unless PORT); see korvelin-live(1)\n"
    "  --rmonitor[=PORT]   with --live: also feed the track's scoreboards and results\n"
    "                      apps the RMonitor timing protocol over TCP (port 50000)\n"
    "  --title TEXT        with --live or --results: the event, class or heat, as\n"
    "                      the page, the sheet and the feed head it\n"
    "  --speak[=WHAT]      say the race aloud with korvelin-speak; WHAT a comma list\n"
    "                      among presses, positions, leader, flags, finish,\n"
    "                      corrections (default presses,flags,finish,corrections);\n"
    "                      see korvelin-speak(1)\n"
    "  --voice VOICE       with --speak: the voice (espeak-ng -v; on Windows a part\n"
    "                      of an installed voice's name)\n"
    "  --rate WORDS        with --speak: words a minute, 80 to 500\n"
    "  --marks             with --results: show the suspect-lap marks (split,\n"
    "                      resumed, short, long) on the sheet\n"
    "  -o, --output FILE   write to FILE instead of standard output\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the output cannot be written, 2 for a wrong\n"
    "command line or a journal that cannot be read. See korvelin(1).\n";

constexpr const char* kVersionLine = "korvelin 1.0\n";

// The enumerators stand in the same order as the rows of optionDefs(). The rows carry no id of
// their own, so position is what links a parsed option to its case in readCommandLine: a new
// option goes at the same place in both.
enum Option {
  kHelpOption,
  kVersionOption,
  kReportOption,
  kCsvOption,
  kOutputOption,
  kResumeOption,
  kResultsOption,
  kLiveOption,
  kRaceOption,
  kRmonitorOption,
  kTitleOption,
  kMarksOption,
  kSpeakOption,
  kEventOption,
  kPenaltyOption,
  kDriverOption,
  kWithdrawDecisionOption,
  kVoiceOption,
  kRateOption,
  kRunOption,
  kMeetingOption
};

const std::vector<system::OptionDef>& optionDefs() {
  // Each row holds the long name, the short letter (0 for none) and whether a value must follow;
  // the fourth field is set for the options whose value may be left out, as in --live or
  // --live=PORT. --resume has neither flag: its JOURNAL arrives as an operand, which
  // readCommandLine picks up at its end.
  static const std::vector<system::OptionDef> defs = {
      {"help", 'h', false}, {"version", 'V', false}, {"report", 0, true},
      {"csv", 0, true},     {"output", 'o', true},   {"resume", 0, false},
      {"results", 0, true}, {"live", 0, false, true}, {"race", 0, true},
      {"rmonitor", 0, false, true}, {"title", 0, true}, {"marks", 0, false},
      {"speak", 0, false, true}, {"event", 0, true}, {"penalty", 0, true},
      {"driver", 0, true}, {"withdraw-decision", 0, true},
      {"voice", 0, true}, {"rate", 0, true},
      {"run", 0, true}, {"meeting", 0, true},
  };
  return defs;
}

// False, with why the command line cannot be followed in error.
bool refused(std::string* error, std::string why) {
  *error = std::move(why);
  // The fixed result lets a check set its message and fail in one return statement.
  return false;
}

// What the operator is told of a journal that could not be read.
std::string readFailureText(system::FileFailure failure) {
  switch (failure) {
    case system::FileFailure::kPathNotFound:
      return "cannot be read: no such file";
    case system::FileFailure::kNotAFile:
      return "is not a regular file (a folder, a pipe or a device is no journal)";
    case system::FileFailure::kTooLarge:
      // Shifting right by 20 bits divides by 1048576, so a limit of 67108864 bytes would be told
      // as 64 MiB; a limit that is no whole number of MiB is rounded down.
      return "is larger than " + std::to_string(journal::kMaxJournalBytes >> 20) +
             " MiB, far more than a journal, and was not read";
    default:
      return "cannot be read: " + std::string(system::fileFailureMessage(failure));
  }
}

// Reads the journal at path into run; false with the message that names the file and, for a
// bad line, the line. warning tells of an incomplete last line that was left out.
bool loadJournal(system::FileSystem& files, const std::string& path, journal::JournalRun* run,
                 std::string* warning, std::string* error) {
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  // The size limit goes into the read itself, so an oversized file is turned down with kTooLarge
  // instead of being parsed.
  if (!files.readFile(path, journal::kMaxJournalBytes, &text, &failure)) {
    *error = path + ": " + readFailureText(failure);
    return false;
  }
  journal::JournalError bad;
  if (!journal::readJournal(text, run, &bad)) {
    *error = path + ":" + std::to_string(bad.line) + ": " + bad.message;
    return false;
  }
  // Cleared on success because takeJournal reads the same journal twice into the same string: a
  // warning from the first read must not outlive a second read that found the last line complete.
  warning->clear();
  if (!run->warning.empty()) *warning = path + ": " + run->warning;
  return true;
}

// The journal that holds the run of the journal at path: a continuation of it where a resume
// could not append to it, otherwise path itself (also when it cannot be read: the caller
// tells of that).
std::string holdingRun(system::FileSystem& files, const std::string& path) {
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  // The text is needed here because journalHoldingRun judges by the journal's contents as well as
  // its path. Callers load the returned path again, so a failed read comes up there with its
  // proper message.
  if (!files.readFile(path, journal::kMaxJournalBytes, &text, &failure)) return path;
  return journal::journalHoldingRun(files, path, text);
}

// Takes the journal at path for this program's appends: locked, then read under the lock, so
// that no other program's press can come between the reading and the going on.
bool takeJournal(system::FileSystem& files, const std::string& path, ResumePoint* point,
                 std::string* error) {
  // This first read turns down a missing or malformed journal before a lock is asked for. Its run
  // stands only when no file could be opened; otherwise the read under the lock replaces it.
  if (!loadJournal(files, path, &point->run, &point->warning, error)) return false;
  system::FileFailure failure = system::FileFailure::kNone;
  point->file = files.openAppendFile(path, &failure);
  // A lock held elsewhere is the one failure to open that refuses the journal. Any other leaves
  // point->file null and goes on, which callers must expect even when this returns true.
  if (!point->file && failure == system::FileFailure::kLocked) {
    *error = path + ": another KORVELIN is timing this run (the journal is locked)";
    return false;
  }
  // A journal that takes no more bytes (a read-only medium) is still the run to go on with:
  // the journal goes on in a continuation, as read now.
  if (point->file && !loadJournal(files, path, &point->run, &point->warning, error)) {
    // Lets go of the file, so that a journal that could not be taken is not kept locked by a point
    // the caller may still hold.
    point->file.reset();
    return false;
  }
  point->path = path;
  return true;
}

// Operands joined by blanks: a reason or a name typed without quotes.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  // Starting at index 2, the operands "3", "+10", "cut", "corner" give "cut corner". When there
  // are no words from that index on, the result is empty, which is how a penalty without a reason
  // comes out.
  for (std::size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

// Reads a whole number from 1 to most, or nothing. Only digits pass, so "+5", "-1" and "2.5" are
// refused, while "007" is 7.
std::optional<int> wholeOperand(const std::string& text, int most) {
  // Six digits at most keeps std::stoi within an int, so it cannot throw for a number that is too
  // large; a seventh digit is refused even if it is a leading zero.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < 1 || value > most) return std::nullopt;
  return value;
}

// The operands of a decision into decision, whose kind says which one it is.
bool readDecisionOperands(const std::vector<std::string>& operands, decisions::Decision* decision,
                          std::string* error) {
  // The journal is not among the operands: it was the option's own value. The counts tested here
  // are therefore one less than the words in the messages: 1 for a withdrawal, at least 2 for a
  // penalty and at least 3 for a driver.
  if (decision->kind == decisions::Kind::kWithdrawal) {
    if (operands.size() != 1) return refused(error, "--withdraw-decision takes JOURNAL N");
    const auto number = wholeOperand(operands[0], 999999);
    if (!number) return refused(error, "the decision to withdraw is its number, 1 or more");
    decision->withdraws = *number;
    return true;
  }
  // Any kind but a driver or a withdrawal counts as a penalty; which penalty it is comes from the
  // second operand further down.
  const bool penalty = decision->kind != decisions::Kind::kDriver;
  if (operands.size() < (penalty ? 2u : 3u)) {
    return refused(error, penalty ? "--penalty takes JOURNAL CAR (+SECONDS|-LAPS|stop-go|dsq) [REASON]"
                                  : "--driver takes JOURNAL CAR STINT NAME");
  }
  // The upper bound is run::kCars, but the message spells out 8, so the two have to be changed
  // together.
  const auto car = wholeOperand(operands[0], run::kCars);
  if (!car) return refused(error, "the car is 1 to 8");
  decision->car = *car;
  if (penalty) {
    const std::optional<decisions::Penalty> given = decisions::readPenalty(operands[1]);
    if (!given) {
      return refused(error,
                     "the penalty is +SECONDS (time added, +10), -LAPS (laps taken off, -1), "
                     "stop-go or dsq");
    }
    // Replaces the provisional kTimePenalty that readCommandLine set for --penalty, so that -1 or
    // dsq does not stay a time penalty.
    decision->kind = given->kind;
    decision->seconds = given->seconds;
    decision->laps = given->laps;
  } else {
    const auto stint = wholeOperand(operands[1], 999);
    if (!stint) return refused(error, "the stint is 1 to 999");
    decision->stint = *stint;
  }
  // Index 2 is where the free text starts in both forms: after CAR and the penalty, or after CAR
  // and STINT.
  decision->text = joined(operands, 2);
  if (!decisions::isDecisionText(decision->text)) {
    return refused(error, std::string(penalty ? "the reason" : "the name") + " is one line of at most " +
                              std::to_string(decisions::kMostTextBytes) + " bytes");
  }
  // Three operands do not prove there is a name, since a quoted empty one counts as an operand
  // too. A penalty may go without its reason.
  if (!penalty && decision->text.empty()) return refused(error, "the driver's name is empty");
  return true;
}

// What race control is told of a decision made.
std::string decisionText(const decisions::Decision& d) {
  // Withdrawing decision 1 as the third decision reads "decision 3: decision 1 withdrawn".
  std::string text = "decision " + std::to_string(d.number) + ": ";
  switch (d.kind) {
    case decisions::Kind::kWithdrawal:
      return text + "decision " + std::to_string(d.withdraws) + " withdrawn";
    case decisions::Kind::kDriver:
      return text + "car " + std::to_string(d.car) + ", stint " + std::to_string(d.stint) +
             ": " + d.text;
    // All the penalty kinds share this form; the reason follows in brackets only when one was
    // given.
    default:
      return text + "car " + std::to_string(d.car) + " " + decisions::penaltyWord(d) +
             (d.text.empty() ? std::string() : " (" + d.text + ")");
  }
}

// Adds command's decision to the decisions file beside its journal, whose run is given.
int addDecision(const CommandLine& command, const journal::JournalRun& run,
                system::FileSystem& files, std::ostream& out, std::ostream& err) {
  // A copy, because command is const and the number and the time of day are filled in below.
  decisions::Decision decision = command.decision;
  if (decision.kind != decisions::Kind::kWithdrawal) {
    const run::RunModel& model = run.model;
    // Either an entry or a single press puts a car in the race, so a run without an entry list
    // still accepts penalties for the cars that were timed. A withdrawal skips this test, as it
    // names a decision and not a car.
    if (!model.setUp().entry(decision.car).entered() && model.car(decision.car).presses().empty()) {
      err << "korvelin: car " << decision.car
          << " is not in the race: it has no entry and no press\n";
      return 2;
    }
  }
  const std::string path = decisions::decisionsPath(command.journal);
  system::FileFailure failure = system::FileFailure::kNone;
  // Held from the reading to the append: the number taken is the next one.
  const std::unique_ptr<system::AppendFile> file = files.lockAppendFile(path, &failure);
  if (!file) {
    err << "korvelin: " << path << ": cannot be written: " << system::fileFailureMessage(failure)
        << "\n";
    return 1;
  }
  std::string text;
  // An empty file passes as one without decisions; it gets its header together with the first line
  // below.
  if (!files.readFile(path, decisions::kMaxDecisionsBytes, &text, &failure)) {
    err << "korvelin: " << path << ": " << readFailureText(failure) << "\n";
    return 2;
  }
  decisions::Decisions made;
  decisions::DecisionsError bad;
  if (!decisions::readDecisions(text, &made, &bad)) {
    err << "korvelin: " << path << ":" << bad.line << ": " << bad.message << "\n";
    return 2;
  }
  // Appending after an unfinished line would join the new decision to it and spoil both, so
  // nothing is written until the file ends with a newline again.
  if (!text.empty() && text.back() != '\n') {
    err << "korvelin: " << path
        << ": its last line was cut off as it was written; mend or remove it first\n";
    return 2;
  }
  // Taken from the decisions just read under the lock, so two programs adding at the same moment
  // cannot end up with the same number.
  decision.number = made.nextNumber();
  const std::time_t now = std::time(nullptr);
  // Keeps 00:00:00 when the local time cannot be had, so the line still has a time in the usual
  // form. HH:MM:SS and its terminating zero take 9 of the 16 bytes.
  char clock[16] = "00:00:00";
  if (const std::tm* local = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  decision.timeOfDay = clock;
  std::string why;
  // Tries the decision against those already made before anything is written: one that cannot
  // stand leaves the file as it was.
  if (!made.add(decision, &why)) {
    err << "korvelin: " << why << "\n";
    return 2;
  }
  // The header and the line in one write, so that a file never holds one without the other.
  const std::string line = (text.empty() ? decisions::headerLine() : std::string()) +
                           decisions::decisionLine(decision);
  // The decision is only confirmed on out after both the append and the sync have succeeded, so
  // race control is not told of a decision that is still waiting to reach the disk.
  if (!file->append(line, &failure) || !file->sync(&failure)) {
    err << "korvelin: " << path << ": cannot be written: " << system::fileFailureMessage(failure)
        << "\n";
    return 1;
  }
  out << "korvelin: " << decisionText(decision) << "\n";
  return 0;
}

// Writes text to the output command names: standard output, or its -o file.
int writeOutput(const CommandLine& command, system::FileSystem& files, const std::string& text,
                std::ostream& out, std::ostream& err) {
  if (command.output.empty()) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the test because a buffered stream may notice a full disk or a closed pipe
    // only when its bytes leave it; without this the status could be 0 for lost output.
    out.flush();
    if (!out) {
      err << "korvelin: the output cannot be written\n";
      return 1;
    }
    return 0;
  }
  if (std::string error; !report::saveFile(files, command.output, text, &error)) {
    err << "korvelin: " << command.output << ": " << error << "\n";
    return 1;
  }
  return 0;
}

// Whether name is that of a web page: the day is written as its sheet there.
bool namesWebPage(const std::string& name) {
  // Only the letters of name are lowered, so end must be given in lower case. For "Day.HTML" and
  // ".html" the comparison starts at index 8 - 5 = 3 and matches.
  const auto endsWith = [&name](std::string_view end) {
    // Must come before the loop: for a shorter name the unsigned subtraction in the index would
    // wrap round.
    if (name.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
      const char c = name[name.size() - end.size() + i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != end[i]) return false;
    }
    return true;
  };
  return endsWith(".html") || endsWith(".htm");
}

// The day of the event file's programme from the journals in command's folder.
int writeMeeting(const CommandLine& command, system::FileSystem& files, std::ostream& out,
                 std::ostream& err) {
  // loadEvent writes the file's session and title into the command it is given, so it gets a copy;
  // the rest of this function uses the caller's command.
  CommandLine read = command;
  event::EventFile event;
  if (std::string error; !loadEvent(files, &read, &event, &error)) {
    err << "korvelin: " << error << "\n";
    return 2;
  }
  if (!event.programme) {
    err << "korvelin: " << command.eventFile
        << ": has no day's programme: --meeting reads its [[class]] and [[run]] tables\n";
    return 2;
  }
  // "." is the working directory, as the file system names it.
  const std::string folder = command.meetingFolder == "." ? std::string() : command.meetingFolder;
  std::vector<std::string> names;
  system::FileFailure failure = system::FileFailure::kNone;
  // The names are not used further: the listing is how a folder that cannot be read ends here with
  // status 2. readDay then gets the folder itself.
  if (!files.listDirectory(folder, &names, &failure)) {
    err << "korvelin: " << command.meetingFolder
        << ": cannot be read: " << system::fileFailureMessage(failure) << "\n";
    return 2;
  }
  const meeting::Day day = meeting::readDay(files, folder, *event.programme);
  // An empty output names no web page either, so without -o the day goes to standard output as
  // text.
  if (!namesWebPage(command.output)) {
    return writeOutput(command, files, meeting::dayText(*event.programme, day), out, err);
  }
  // The sheet is for the notice board; what the secretary should know goes to the terminal.
  for (const std::string& note : day.notes) err << "korvelin: " << note << "\n";
  return writeOutput(command, files, meeting::daySheet(*event.programme, day), out, err);
}

}  // namespace

// Works in three steps: the arguments are prepared and split, the loop takes in one option after
// another, and the tests after the loop judge the combination. Those tests wait until the loop has
// ended so that the order of the options does not matter. *result is assigned only on the ways out
// that return true, so a refused command line leaves it untouched.
bool readCommandLine(int argc, char* argv[], CommandLine* result, std::string* error) {
  std::vector<std::string> arguments = system::commandArguments(argc, argv);
  // A lap penalty's -LAPS is an operand, not an option: what follows it is operands too.
  bool penalty = false;
  // In "--penalty FILE 3 -1 contact" the scan stops at "-1" and puts "--" before it, which leaves
  // "-1" and "contact" as operands. An option such as "-o" does not match, because only digits may
  // follow the dash, and a lone "-" is too short. A "--" the user typed ends the scan, as the
  // split is then already made.
  for (auto at = arguments.begin(); at != arguments.end(); ++at) {
    if (*at == "--") break;
    if (*at == "--penalty" || at->starts_with("--penalty=")) penalty = true;
    if (penalty && at->size() > 1 && (*at)[0] == '-' &&
        at->find_first_not_of("0123456789", 1) == std::string::npos) {
      // Inserting may move the vector's storage and invalidate at, so the loop has to be left at
      // once.
      arguments.insert(at, "--");
      break;
    }
  }
  const system::CommandOptions options = system::readCommandOptions(std::move(arguments), optionDefs());
  if (!options.error.empty()) return refused(error, options.error);

  CommandLine command;
  // Counts the options that each claim the whole command line. Repeating one counts as well, so
  // two --report options are refused instead of the last one winning.
  int modes = 0;
  // These flags tell an option that was given from one that was not where the value alone cannot:
  // an empty -o or --title looks just like a missing one.
  bool outputGiven = false;
  bool raceGiven = false;
  bool titleGiven = false;
  bool speakGiven = false;
  bool voiceGiven = false;
  // Collected apart from command.speak, so that --voice may come before --speak, and so that a
  // voice or rate without --speak can be told from a request to speak.
  SpeakRequest speakRequest;
  for (const auto& given : options.given) {
    switch (given.option) {
      // Help and version return at once, ahead of the combination tests: "--report a --csv b
      // --help" shows the help. A bad value in an option before them is still refused, because the
      // loop meets it first.
      case kHelpOption:
        command.mode = CommandLine::Mode::kHelp;
        *result = std::move(command);
        return true;
      case kVersionOption:
        command.mode = CommandLine::Mode::kVersion;
        *result = std::move(command);
        return true;
      case kReportOption:
      case kCsvOption:
        command.mode =
            given.option == kReportOption ? CommandLine::Mode::kReport : CommandLine::Mode::kCsv;
        command.journal = given.value;
        ++modes;
        break;
      case kOutputOption:
        command.output = given.value;
        outputGiven = true;
        break;
      case kResumeOption:
        // The mode stays kProgram, as a resumed run is timed by the same program. Counting it in
        // modes is what keeps it apart from the journal tools.
        command.resume = true;
        ++modes;
        break;
      case kResultsOption:
        command.mode = CommandLine::Mode::kResults;
        command.journal = given.value;
        ++modes;
        break;
      case kLiveOption: {
        if (given.value.empty()) {
          command.livePort = kDefaultLivePort;
          break;
        }
        char* end = nullptr;
        const long port = std::strtol(given.value.c_str(), &end, 10);
        // *end catches what is not a number, such as "80a", where it points at the "a". A number
        // too large for a long comes back as the largest or smallest long and so falls outside the
        // range. Port 0 is accepted.
        if (*end != '\0' || port < 0 || port > 65535) {
          return refused(error, "the port of --live is 0 to 65535");
        }
        command.livePort = static_cast<int>(port);
        break;
      }
      case kRmonitorOption: {
        char* end = nullptr;
        // Without a value strtol is not called and end stays null, hence the null test before it
        // is looked through below.
        const long port = given.value.empty() ? kDefaultFeedPort : std::strtol(given.value.c_str(), &end, 10);
        if ((end != nullptr && *end != '\0') || port < 0 || port > 65535) {
          return refused(error, "the port of --rmonitor is 0 to 65535");
        }
        command.feedPort = static_cast<int>(port);
        break;
      }
      case kRaceOption: {
        const std::optional<run::Session> session = run::readRaceLength(given.value);
        if (!session) {
          return refused(error,
                         "--race takes a time (20min, 1h30min, 90s) or a number of laps (15laps)");
        }
        command.session = *session;
        raceGiven = true;
        break;
      }
      case kTitleOption:
        command.title = given.value;
        titleGiven = true;
        break;
      case kSpeakOption: {
        std::string wrong;
        // Checked here so that a wrong word is refused before the program starts; what is kept is
        // the text as typed, not the parsed choice.
        if (!speak::readChoice(given.value, &wrong)) return refused(error, wrong);
        speakGiven = true;
        speakRequest.what = given.value;
        break;
      }
      case kVoiceOption:
        voiceGiven = true;
        speakRequest.voice = given.value;
        break;
      case kRateOption: {
        std::string wrong;
        const std::optional<int> rate = speak::readRate(given.value, &wrong);
        if (!rate) return refused(error, wrong);
        // Shares the flag with --voice, since both make sense only with --speak and are refused
        // with one message.
        voiceGiven = true;
        speakRequest.rate = *rate;
        break;
      }
      case kMarksOption:
        command.marks = true;
        break;
      case kPenaltyOption:
      case kDriverOption:
      case kWithdrawDecisionOption:
        command.mode = CommandLine::Mode::kDecision;
        command.journal = given.value;
        // For --penalty the kind is provisional: only the operands tell whether it is time, laps,
        // a stop-and-go or a disqualification, and readDecisionOperands sets it from them.
        command.decision.kind = given.option == kPenaltyOption ? decisions::Kind::kTimePenalty
                                : given.option == kDriverOption ? decisions::Kind::kDriver
                                                                : decisions::Kind::kWithdrawal;
        ++modes;
        break;
      case kEventOption:
        // An empty name has to be refused here, since from now on an empty eventFile means that
        // --event was not given. The same goes for runName.
        if (given.value.empty()) return refused(error, "the event file's name is empty");
        command.eventFile = given.value;
        break;
      case kMeetingOption:
        command.mode = CommandLine::Mode::kMeeting;
        command.meetingFolder = given.value;
        ++modes;
        break;
      case kRunOption:
        if (given.value.empty()) return refused(error, "the run's name is empty");
        command.runName = given.value;
        break;
      default:
        break;
    }
  }
  if (modes > 1) {
    return refused(error,
                   "--report, --csv, --results, --meeting, --resume and race control's decisions "
                   "go one at a time");
  }
  // This also covers --resume, whose mode is kProgram. A decision passes here and has its own
  // refusal of -o further down.
  if (outputGiven && command.mode == CommandLine::Mode::kProgram) {
    return refused(error, "option '-o' goes with --report, --csv or --results");
  }
  // The ports are optionals, so this asks whether they were given and not whether they are 0:
  // --live=0 satisfies --rmonitor.
  if (command.feedPort && !command.livePort) return refused(error, "--rmonitor goes with --live");
  if (raceGiven && (command.mode != CommandLine::Mode::kProgram || command.resume)) {
    return refused(error, command.resume
                              ? "--race goes with a new run: a resumed run keeps its own session"
                              : "--race goes with the program, not with a journal's output");
  }
  if (command.livePort && command.mode != CommandLine::Mode::kProgram) {
    return refused(error, "--live goes with the program, not with a journal's output");
  }
  if (voiceGiven && !speakGiven) return refused(error, "--voice and --rate go with --speak");
  if (speakGiven) command.speak = speakRequest;
  if (command.speak && command.mode != CommandLine::Mode::kProgram) {
    return refused(error, "--speak goes with the program, not with a journal's output");
  }
  if (command.marks && command.mode != CommandLine::Mode::kResults) {
    return refused(error, "--marks goes with --results");
  }
  const bool meeting = command.mode == CommandLine::Mode::kMeeting;
  if (meeting && command.eventFile.empty()) {
    return refused(error,
                   "--meeting reads the day's programme from its event file: give it with "
                   "--event FILE");
  }
  if (meeting && !command.runName.empty()) {
    return refused(error, "--run goes with the program, not with --meeting");
  }
  if (meeting && command.meetingFolder.empty()) {
    return refused(error, "the meeting's folder is empty (. for the working directory)");
  }
  // An event file fits just two uses: a new run of the program, or --meeting, which the tests
  // above have already required it for.
  if (!command.eventFile.empty() && !meeting &&
      (command.mode != CommandLine::Mode::kProgram || command.resume)) {
    return refused(error, command.resume
                              ? "--event goes with a new run: a resumed run keeps its own event"
                              : "--event goes with the program, not with a journal's output");
  }
  if (!command.runName.empty() && command.eventFile.empty()) {
    return refused(error, "--run goes with --event: the run is one of its day's programme");
  }
  // A title is accepted as soon as one thing can use it: the results sheet, the live page or an
  // event file, whose own title it then replaces in loadEvent.
  if (titleGiven && command.mode != CommandLine::Mode::kResults && !command.livePort &&
      command.eventFile.empty()) {
    return refused(error, "--title goes with --live, --event or --results");
  }
  command.sessionGiven = raceGiven;
  command.titleGiven = titleGiven;
  if (outputGiven && command.output.empty()) return refused(error, "option '-o' needs a file name");
  // The interactive program may lack a journal and --meeting has a folder instead; the modes left
  // at this point all read one. Help and version have returned from the loop.
  if (command.mode != CommandLine::Mode::kProgram && !meeting && command.journal.empty()) {
    return refused(error, "the journal's name is empty");
  }
  if (command.mode == CommandLine::Mode::kDecision) {
    if (outputGiven) return refused(error, "option '-o' goes with --report, --csv or --results");
    if (!readDecisionOperands(options.operands, &command.decision, error)) return false;
    *result = std::move(command);
    return true;
  }
  // Only --resume takes an operand, its journal. operandsAllowed is also the index of the first
  // one too many, so "--resume a b" is refused naming 'b'.
  std::size_t operandsAllowed = command.resume ? 1 : 0;
  if (options.operands.size() > operandsAllowed) {
    return refused(error, "unexpected argument '" + options.operands[operandsAllowed] + "'");
  }
  if (command.resume && !options.operands.empty()) command.journal = options.operands[0];
  *result = std::move(command);
  return true;
}

bool loadEvent(system::FileSystem& files, CommandLine* command, event::EventFile* event,
               std::string* error) {
  const std::string& path = command->eventFile;
  if (!event::loadEventFile(files, path, event, error)) return false;
  // Without a run name the event stays as loaded, with its whole programme, which is what
  // --meeting needs.
  if (!command->runName.empty()) {
    if (std::string why; !event::chooseRun(event, command->runName, &why)) {
      *error = path + ": " + why;
      return false;
    }
    // Read without a test for a programme, so this relies on chooseRun having refused an event
    // that has none; it must stay after that call.
    const std::string& meeting = event->programme->meeting;
    // A meeting "Spring Cup" and a run "Heat 1" give "Spring Cup - Heat 1"; without a meeting name
    // the run's name stands alone. It replaces any title the file gave, but still yields to
    // --title below.
    event->title = meeting.empty() ? command->runName : meeting + " - " + command->runName;
  }
  // What the command line says wins over the file.
  if (!command->sessionGiven && event->session) command->session = *event->session;
  if (!command->titleGiven && event->title) command->title = *event->title;
  return true;
}

int refuseCommandLine(const std::string& error, std::ostream& err) {
  err << "korvelin: " << error << " (try 'korvelin --help')\n";
  return 2;
}

int runTool(const CommandLine& command, system::FileSystem& files, std::ostream& out,
            std::ostream& err) {
  switch (command.mode) {
    case CommandLine::Mode::kHelp:
      out << kUsage;
      return 0;
    case CommandLine::Mode::kVersion:
      out << kVersionLine;
      return 0;
    // Not a tool: the caller has to start the program itself for this mode. Nothing is printed
    // here.
    case CommandLine::Mode::kProgram:
      return 2;
    case CommandLine::Mode::kMeeting:
      return writeMeeting(command, files, out, err);
    // The modes that work on one journal leave the switch together, so that the journal is loaded
    // and its warning told in a single place.
    case CommandLine::Mode::kReport:
    case CommandLine::Mode::kCsv:
    case CommandLine::Mode::kResults:
    case CommandLine::Mode::kDecision:
      break;
  }
  journal::JournalRun run;
  std::string warning;
  std::string error;
  if (!loadJournal(files, command.journal, &run, &warning, &error)) {
    err << "korvelin: " << error << "\n";
    return 2;
  }
  // An incomplete last line does not stop the tool: the warning goes to err, which keeps it out of
  // a report or CSV written to standard output.
  if (!warning.empty()) err << "korvelin: " << warning << "\n";
  if (command.mode == CommandLine::Mode::kDecision) return addDecision(command, run, files, out, err);
  std::string text;
  if (command.mode == CommandLine::Mode::kReport) {
    text = report::reportText(run.model);
  } else if (command.mode == CommandLine::Mode::kCsv) {
    text = journal::lapTableCsv(run);
  } else {
    // The sheet classifies the run after race control's decisions.
    decisions::Decisions decided;
    // Read for the results sheet alone: the report and the CSV above are made from the journal's
    // run without the decisions.
    if (std::string why; !journal::readDecisionsFile(files, command.journal, &decided, &why)) {
      err << "korvelin: " << why << "\n";
      return 2;
    }
    // The title the event file gave, which the journal holds, unless --title names another.
    const std::string& title = command.titleGiven ? command.title : run.model.setUp().title;
    text = page::resultsSheet(run.model, command.journal, {title, command.marks, &decided});
  }
  return writeOutput(command, files, text, out, err);
}

bool findResumePoint(system::FileSystem& files, const std::string& named, ResumePoint* point,
                     std::string* error) {
  // A named journal is taken even if its run ended through the quit question; only the search
  // below skips those.
  if (!named.empty()) {
    // A journal whose run went on in a continuation goes on there.
    if (takeJournal(files, holdingRun(files, named), point, error)) return true;
    *error = "korvelin: " + *error + "\n";
    return false;
  }
  // The empty string stands for the working directory. Its journals are gone through before those
  // of the state directory, so an unfinished run here is chosen even if the state directory holds
  // a newer one.
  std::vector<std::string> directories = {std::string()};
  const std::string state = files.stateDirectory();
  if (!state.empty()) directories.push_back(state);
  for (const std::string& directory : directories) {
    for (const std::string& newest : journal::journalsNewestFirst(files, directory)) {
      // A journal whose program ended through its quit question has nothing to go on with;
      // any other is the run to go on with, and one that cannot be taken is never passed over
      // for an older run. A journal's run is the one its continuation holds, if it has one.
      const std::string path = holdingRun(files, newest);
      journal::JournalRun run;
      std::string warning;
      // Only a journal that was read and ends with the quit is skipped. One that cannot be read
      // falls through to takeJournal, which fails on it again and leaves its message in error.
      // With the newest ended by the quit and the second cut short, the first is passed over and
      // the second is taken.
      if (loadJournal(files, path, &run, &warning, error) && run.quitAtEnd) continue;
      if (takeJournal(files, path, point, error)) return true;
      *error = "korvelin: " + *error +
               "\nkorvelin: the newest journal cannot be resumed; name the one to go on with "
               "(korvelin --resume JOURNAL)\n";
      // Ends the whole search, the state directory included: the loop goes past a journal only
      // through the continue above.
      return false;
    }
  }
  *error = "korvelin: no journal to resume: none in the working directory" +
           (state.empty() ? std::string() : " or in " + state) +
           " is left without the quit at its end (try 'korvelin --help')\n";
  return false;
}

bool findInterruptedRun(system::FileSystem& files, ResumePoint* point) {
  // What would stop --resume stops the question: the program then starts as it always did.
  std::string error;
  // The empty name makes this the same search as --resume without a journal, so the run offered
  // and the run resumed cannot differ by rule. The error text is dropped.
  if (!findResumePoint(files, "", point, &error)) {
    *point = ResumePoint{};
    return false;
  }
  // Set only here, which is how the caller tells a run to ask about from one the operator asked
  // for with --resume.
  point->offered = true;
  return true;
}

}  // namespace korvelin::shell
