#include "journal/journal.hpp"

#include <algorithm>
#include <utility>

#include "journal/journal_format.hpp"
#include "journal/journal_name.hpp"
#include "journal/journal_reader.hpp"
#include "system/timestamped_files.hpp"

namespace korvelin::journal {
namespace {

// How a continuation's own lines begin, after the text of the journal it continues: the note
// that links the two, which no copy or other run has there.
constexpr std::string_view kContinuationNote = "# The run of ";

// The widest notice that fits the row it is shown on.
constexpr std::size_t kNoticeWidth = 79;

std::string fittedNotice(const std::string& lead, const std::string& path) {
  if (lead.size() + path.size() <= kNoticeWidth) return lead + path;
  const std::size_t room = kNoticeWidth - lead.size() - 3;
  return lead + "..." + path.substr(path.size() - room);
}

}  // namespace

std::vector<std::string> journalsNewestFirst(system::FileSystem& files,
                                             const std::string& directory) {
  std::vector<std::string> names;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!files.listDirectory(directory, &names, &failure)) return {};
  std::vector<std::pair<system::TimestampedName, std::string>> found;
  for (const std::string& name : names) {
    if (auto read = journalNameOrder(name))
      found.emplace_back(std::move(*read), files.pathIn(directory, name));
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> paths;
  for (auto& [name, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::string_view continuedText(std::string_view text) {
  const std::size_t end = text.find_last_of("\r\n");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string journalHoldingRun(system::FileSystem& files, const std::string& path,
                              std::string_view text) {
  std::string holding = path;
  std::string held(continuedText(text));
  std::vector<std::string> directories = {std::string()};
  if (std::string state = files.stateDirectory(); !state.empty()) directories.push_back(state);
  // Each step takes a journal holding more whole lines than the one before, so it ends.
  for (bool found = !held.empty(); found;) {
    found = false;
    for (const std::string& directory : directories) {
      for (const std::string& candidate : journalsNewestFirst(files, directory)) {
        std::string other;
        system::FileFailure failure = system::FileFailure::kNone;
        if (candidate == holding ||
            !files.readFile(candidate, kMaxJournalBytes, &other, &failure)) {
          continue;
        }
        const std::string_view goesOn = continuedText(other);
        if (goesOn.size() > held.size() && goesOn.starts_with(held) &&
            goesOn.substr(held.size()).starts_with(kContinuationNote)) {
          holding = candidate;
          held = goesOn;
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  return holding;
}

Journal::Journal(system::Clock& clock, system::FileSystem& files,
                 std::function<std::time_t()> now)
    : clock_(clock), files_(files), now_(std::move(now)) {
  if (!now_) now_ = [] { return std::time(nullptr); };
}

void Journal::runStarted(const run::RunModel& run) {
  // The journal of the run before stays as the record of that run, complete on the disk.
  sync();
  file_.reset();
  path_.clear();
  unsynced_ = false;

  const std::string fields = setUpFields(run.setUp());
  // The set-up and the start go in one write, so that a journal never holds one without the
  // other.
  const float start = run.startClock();
  const std::string opening = headerLine() + runNotes_ + eventLine(start, event::kSetup, fields) +
                              eventSetUpLines(start, run.setUp()) +
                              eventLine(start, event::kStart, numberField(start));

  system::FileFailure failure = system::FileFailure::kNone;
  if (!createJournal(system::timestampedStem(kJournalNamePrefix, now_()), opening, &failure)) {
    notice_ = "Journal not created: " + std::string(system::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return;
  }
  unsynced_ = true;
  // A journal in the working directory has a bare name; one elsewhere is worth a notice.
  if (path_.find_first_of("/\\") != std::string::npos) notice_ = fittedNotice("Journal: ", path_);
}

bool Journal::createJournal(const std::string& stem, const std::string& opening,
                            system::FileFailure* failure) {
  // A place that takes the name but not the first lines (a full disk, a quota) is no place
  // for the journal either: the empty file goes and the next place is tried.
  const auto create = [this, &opening](const std::string& path, system::FileFailure* failed) {
    auto file = files_.createAppendFile(path, failed);
    if (!file) return false;
    if (!file->append(opening, failed)) {
      file.reset();
      system::FileFailure removal = system::FileFailure::kNone;
      files_.removeFile(path, &removal);
      return false;
    }
    file_ = std::move(file);
    return true;
  };
  std::string path;
  if (!system::createTimestampedFile(files_, stem, create, &path, failure)) {
    return false;
  }
  path_ = path;
  return true;
}

void Journal::nameRun(const std::string& meeting, const std::string& run) {
  const auto note = [](const char* lead, std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return std::string(lead) + name + "\n";
  };
  runNotes_.clear();
  if (!meeting.empty()) runNotes_ += note("# meeting: ", meeting);
  runNotes_ += note("# run: ", run);
}

void Journal::carPressed(const run::RunModel&, int car, float clock) {
  append(eventLine(clock, event::kPress, std::to_string(car) + " " + numberField(clock)));
}

void Journal::pressWithdrawn(const run::RunModel&, int car, float clock) {
  append(eventLine(clock_.clockSeconds(), event::kWithdraw,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::lapSplit(const run::RunModel&, int car, float clock) {
  // The midpoint is the model's to work out, on replay as live: only the lap is named.
  append(eventLine(clock_.clockSeconds(), event::kSplit,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::pitEntered(const run::RunModel&, int car, float clock) {
  append(eventLine(clock, event::kPitIn, std::to_string(car) + " " + numberField(clock)));
}

void Journal::pitLeft(const run::RunModel&, int car, float clock) {
  append(eventLine(clock, event::kPitOut, std::to_string(car) + " " + numberField(clock)));
}

void Journal::pitMarkWithdrawn(const run::RunModel&, int car, float clock) {
  // The mark taken back is named, as a withdrawal names its press.
  append(eventLine(clock_.clockSeconds(), event::kPitWithdraw,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::runFinished(const run::RunModel& run) {
  const float clock = run.finishClock();
  append(eventLine(clock, event::kFinish, numberField(clock)));
}

void Journal::runReopened(const run::RunModel&, float finishClock) {
  // The finish taken back is named, as a withdrawal names its press.
  append(eventLine(clock_.clockSeconds(), event::kReopen, numberField(finishClock)));
}

void Journal::identifierChanged(const run::RunModel& run, int car) {
  append(eventLine(clock_.clockSeconds(), event::kName,
                   std::to_string(car) + " " + quotedField(run.setUp().identifier(car))));
}

void Journal::trackLengthChanged(const run::RunModel& run) {
  append(eventLine(clock_.clockSeconds(), event::kTrack, numberField(run.setUp().trackLength)));
}

void Journal::reportSaved(const std::string& name) {
  append(eventLine(clock_.clockSeconds(), event::kSaved, quotedField(name)));
}

void Journal::liveServed(int port, std::optional<int> feedPort) {
  std::string fields = std::to_string(port);
  if (feedPort) fields += " " + std::to_string(*feedPort);
  append(eventLine(clock_.clockSeconds(), event::kLive, fields));
}

void Journal::programQuit() {
  append(eventLine(clock_.clockSeconds(), event::kQuit));
  sync();
}

bool Journal::continueJournal(const std::string& path, bool tornLastLine,
                              std::unique_ptr<system::AppendFile> file) {
  syncer_.finish();
  system::FileFailure failure = system::FileFailure::kNone;
  file_ = file ? std::move(file) : files_.openAppendFile(path, &failure);
  // Another program timing the run is the one to go on with it.
  if (!file_ && failure == system::FileFailure::kLocked) {
    notice_ = "Journal stopped: " + std::string(system::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return false;
  }
  if (!file_) return continueElsewhere(path, failure);
  path_ = path;
  const float clock = clock_.clockSeconds();
  // Appended as it stands, the cut-off line would run into the next one and make a line that
  // might even read as an event.
  const std::string lines = (tornLastLine ? "\n" + eventLine(clock, event::kTorn) : std::string()) +
                            eventLine(clock, event::kResumed);
  if (!file_->append(lines, &failure)) {
    file_.reset();
    return continueElsewhere(path, failure);
  }
  unsynced_ = true;
  return true;
}

bool Journal::continueElsewhere(const std::string& path, system::FileFailure why) {
  path_.clear();
  // The journal as it stands on the disk, whatever part of the resumed line reached it: its
  // whole lines are the run so far, and a continuation that starts with them is how --resume
  // knows that the run went on there.
  std::string text;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!files_.readFile(path, kMaxJournalBytes, &text, &failure)) failure = why;
  const std::string_view before = continuedText(text);
  if (before.empty()) {
    stop(why);
    return false;
  }
  // A note for the person reading it; a line end in the name must not end the note.
  std::string name = path;
  for (char& ch : name) ch = ch == '\r' || ch == '\n' ? '?' : ch;
  const std::string note = std::string(kContinuationNote) + name + " goes on here: that journal could not be " +
                           "written (" + std::string(system::fileFailureMessage(why)) + ")\n";
  // Named after the run's F9 where the journal's name tells it, so that the question at start
  // and the page give the run's own date and time, and it sorts after the journal it continues.
  std::string stem = system::timestampedStem(kJournalNamePrefix, now_());
  const std::size_t slash = path.find_last_of("/\\");
  if (const auto read = journalNameOrder(slash == std::string::npos ? path : path.substr(slash + 1))) {
    stem = std::string(kJournalNamePrefix) + read->stamp;
  }
  if (!createJournal(stem, std::string(before) + note + eventLine(clock_.clockSeconds(), event::kResumed),
                     &failure)) {
    stop(failure);
    return false;
  }
  unsynced_ = true;
  notice_ = fittedNotice("Journal continued in ", path_);
  return true;
}

void Journal::append(const std::string& line) {
  if (!file_) return;
  system::FileFailure failure = system::FileFailure::kNone;
  if (!file_->append(line, &failure)) {
    stop(failure);
    return;
  }
  unsynced_ = true;
}

void Journal::sync() {
  requestSync();
  syncer_.finish();
  stopIfSyncFailed();
}

void Journal::requestSync() {
  if (!file_ || !unsynced_) return;
  unsynced_ = false;
  ++syncs_;
  syncer_.request(*file_);
}

void Journal::stopIfSyncFailed() {
  const system::FileFailure failure = syncer_.takeFailure();
  if (failure != system::FileFailure::kNone && file_) stop(failure);
}

void Journal::stop(system::FileFailure failure) {
  // A sync under way still holds the file; what it may tell of the file is told here.
  syncer_.finish();
  syncer_.takeFailure();
  file_.reset();
  notice_ = "Journal stopped: " + std::string(system::fileFailureMessage(failure)) +
            " - the laps stay in memory, key 8 saves them";
  if (notice_.size() > kNoticeWidth) notice_.resize(kNoticeWidth);
}

std::string Journal::takeNotice() {
  std::string notice = std::move(notice_);
  notice_.clear();
  return notice;
}

std::string Journal::beforeBlocking() {
  stopIfSyncFailed();
  requestSync();
  return takeNotice();
}

}  // namespace korvelin::journal
