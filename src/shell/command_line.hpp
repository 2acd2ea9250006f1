// The command line: the program itself, or one of the tools that work on a run journal
// without a terminal.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "decisions/decisions.hpp"
#include "event/event_file.hpp"
#include "journal/journal_reader.hpp"
#include "run/run.hpp"
#include "shell/speak_link.hpp"
#include "system/files.hpp"

namespace korvelin::shell {

/// What the command line asks for.
struct CommandLine {
  enum class Mode {
    kProgram,  ///< The interactive program, new or resumed.
    kHelp,
    kVersion,
    kReport,    ///< The report of a journal's run.
    kCsv,       ///< The lap table of a journal's run.
    kResults,   ///< The results sheet of a journal's run, as a web page.
    kDecision,  ///< Race control's decision on a journal's run, added to its decisions file.
    kMeeting,   ///< The day of an event file's programme, from a folder of its journals.
  };
  Mode mode = Mode::kProgram;
  bool resume = false;  ///< --resume: go on with a journal's run.
  std::string journal;  ///< The journal named; empty for --resume without one.
  std::string output;   ///< -o FILE; empty for standard output.
  /// --live[=PORT]: korvelin-live beside the program, on this port.
  std::optional<int> livePort;
  /// --rmonitor[=PORT], with --live: korvelin-live also serves the RMonitor feed on this port.
  std::optional<int> feedPort;
  /// --race TIME|LAPS: the session the program's runs are; practice without it.
  run::Session session;
  /// --title TEXT: the event, class or heat, on the live page and feed or the results sheet.
  std::string title;
  /// --speak[=WHAT], --voice VOICE, --rate WORDS: korvelin-speak beside the program, saying
  /// what WHAT names (empty: the operator's default) in that voice.
  std::optional<SpeakRequest> speak;
  /// --marks, with --results: the sheet shows the suspect-lap marks.
  bool marks = false;
  /// --event FILE: the team race's or the day's event file; empty without one.
  std::string eventFile;
  /// --run NAME, with --event: the run of the day's programme to time; empty without one.
  std::string runName;
  /// --meeting FOLDER, with --event: the folder of the day's journals.
  std::string meetingFolder;
  /// With kDecision: the decision to add (--penalty, --driver, --withdraw-decision), its
  /// number and time of day still to be given.
  decisions::Decision decision;
  /// Whether --race was given (it wins over the event file's session).
  bool sessionGiven = false;
  /// Whether --title was given (it wins over the event file's title).
  bool titleGiven = false;
};

/// Reads the command line into result; false with what is wrong in error when it cannot be
/// followed.
bool readCommandLine(int argc, char* argv[], CommandLine* result, std::string* error);

/// Reads the event file that command names through files into event, narrowed to the day's
/// run that command names (event::chooseRun), and takes its session and title into command
/// where the command line gave none (a run's title: the meeting's name and the run's);
/// false with the message naming the file, the line and the key in error when it cannot be
/// read, or the runs of the day when it has no run of that name.
bool loadEvent(system::FileSystem& files, CommandLine* command, event::EventFile* event,
               std::string* error);

/// Tells of a command line that cannot be followed, with the hint to the usage, on err.
/// Returns the exit status, 2.
int refuseCommandLine(const std::string& error, std::ostream& err);

/// Runs a mode other than kProgram: the usage, the version, a journal's report, CSV or results
/// sheet, the day of a folder of journals (as text, or as the day's sheet when -o names an
/// .html or .htm file; the secretary's notes also on err), or race control's decision added to the
/// journal's decisions file (under that file's lock, waiting for another program of race control's
/// to finish; the journal is only read, so the timer may hold it). Returns the exit status: 0, 1
/// when the output (or the decisions file) cannot be written, 2 for a journal, decisions file,
/// event file or folder that cannot be read or a decision that cannot stand. The journal is read
/// through files, and so is the output file written.
int runTool(const CommandLine& command, system::FileSystem& files, std::ostream& out,
            std::ostream& err);

/// A journal taken for --resume: its path, its run, and the file held open (and locked) for
/// the program's further events, null when the journal takes no more (a read-only medium):
/// the run then goes on in a continuation.
struct ResumePoint {
  std::string path;
  journal::JournalRun run;
  std::unique_ptr<system::AppendFile> file;
  std::string warning;  ///< Set when an incomplete last line was left out.
  /// Found at a start without options: the operator is asked before the run goes on.
  bool offered = false;
};

/// Takes the journal --resume goes on with: the one named, or the newest in the working
/// directory, then in the state directory, whose last event is not the program's quit. A
/// journal whose run went on in a continuation (journal::journalHoldingRun) stands for that
/// continuation. A
/// journal another program is appending to is refused, and so is the newest one when it
/// cannot be read or taken: the operator is asked to name the journal instead. False with
/// the lines for standard error in error when there is none.
bool findResumePoint(system::FileSystem& files, const std::string& named, ResumePoint* point,
                     std::string* error);

/// At a start without options: the journal of an interrupted run to offer, the one --resume
/// would take (the newest not ended by the quit question), taken and held locked while the
/// operator is asked. False, with nothing held, when there is none or it cannot be taken: it
/// cannot be read, or another KORVELIN is timing it.
bool findInterruptedRun(system::FileSystem& files, ResumePoint* point);

}  // namespace korvelin::shell
