#include "journal/journal.hpp"

#include <algorithm>
#include <utility>

#include "console/timestamped_files.hpp"
#include "journal/journal_format.hpp"
#include "journal/journal_name.hpp"

namespace korvelin::journal {
namespace {

// The widest notice that fits the row it is shown on.
constexpr std::size_t kNoticeWidth = 79;
// Row 2 stays blank under the header line on every screen of the program.
constexpr int kNoticeRow = 2;

std::string fittedNotice(const std::string& lead, const std::string& path) {
  if (lead.size() + path.size() <= kNoticeWidth) return lead + path;
  const std::size_t room = kNoticeWidth - lead.size() - 3;
  return lead + "..." + path.substr(path.size() - room);
}

}  // namespace

std::vector<std::string> journalsNewestFirst(console::FileSystem& files,
                                             const std::string& directory) {
  std::vector<std::string> names;
  console::FileFailure failure = console::FileFailure::kNone;
  if (!files.listDirectory(directory, &names, &failure)) return {};
  std::vector<std::pair<console::TimestampedName, std::string>> found;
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

Journal::Journal(console::Console& console, console::FileSystem& files,
                 std::function<std::time_t()> now)
    : console_(console), files_(files), now_(std::move(now)) {
  if (!now_) now_ = [] { return std::time(nullptr); };
}

void Journal::runStarted(const run::RunModel& run) {
  // The journal of the run before stays as the record of that run, complete on the disk.
  sync();
  file_.reset();
  path_.clear();
  unsynced_ = false;

  const run::SetUp& setUp = run.setUp();
  std::string fields = std::string(unitsField(setUp.units)) + " " + numberField(setUp.trackLength);
  for (int car = 1; car <= run::kCars; ++car) fields += " " + quotedField(setUp.identifier(car));
  fields += " " + sessionFields(setUp.session);
  // The set-up and the start go in one write, so that a journal never holds one without the
  // other.
  const float start = run.startClock();
  const std::string opening = headerLine() + eventLine(start, event::kSetup, fields) +
                              eventLine(start, event::kStart, numberField(start));

  // A place that takes the name but not the first lines (a full disk, a quota) is no place
  // for the journal either: the empty file goes and the next place is tried.
  const auto create = [this, &opening](const std::string& path, console::FileFailure* failure) {
    auto file = files_.createAppendFile(path, failure);
    if (!file) return false;
    if (!file->append(opening, failure)) {
      file.reset();
      console::FileFailure removal = console::FileFailure::kNone;
      files_.removeFile(path, &removal);
      return false;
    }
    file_ = std::move(file);
    return true;
  };
  std::string path;
  console::FileFailure failure = console::FileFailure::kNone;
  if (!console::createTimestampedFile(files_, console::timestampedStem(kJournalNamePrefix, now_()),
                                      create, &path, &failure)) {
    notice_ = "Journal not created: " + std::string(console::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return;
  }
  path_ = path;
  unsynced_ = true;
  // A journal in the working directory has a bare name; one elsewhere is worth a notice.
  if (path_.find_first_of("/\\") != std::string::npos) notice_ = fittedNotice("Journal: ", path_);
}

void Journal::carPressed(const run::RunModel&, int car, float clock) {
  append(eventLine(clock, event::kPress, std::to_string(car) + " " + numberField(clock)));
}

void Journal::pressWithdrawn(const run::RunModel&, int car, float clock) {
  append(eventLine(console_.clockSeconds(), event::kWithdraw,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::lapSplit(const run::RunModel&, int car, float clock) {
  // The midpoint is the model's to work out, on replay as live: only the lap is named.
  append(eventLine(console_.clockSeconds(), event::kSplit,
                   std::to_string(car) + " " + numberField(clock)));
}

void Journal::runFinished(const run::RunModel& run) {
  const float clock = run.finishClock();
  append(eventLine(clock, event::kFinish, numberField(clock)));
}

void Journal::identifierChanged(const run::RunModel& run, int car) {
  append(eventLine(console_.clockSeconds(), event::kName,
                   std::to_string(car) + " " + quotedField(run.setUp().identifier(car))));
}

void Journal::trackLengthChanged(const run::RunModel& run) {
  append(eventLine(console_.clockSeconds(), event::kTrack, numberField(run.setUp().trackLength)));
}

void Journal::reportSaved(const std::string& name) {
  append(eventLine(console_.clockSeconds(), event::kSaved, quotedField(name)));
}

void Journal::programQuit() {
  append(eventLine(console_.clockSeconds(), event::kQuit));
  sync();
}

bool Journal::continueJournal(const std::string& path, bool tornLastLine,
                              std::unique_ptr<console::AppendFile> file) {
  syncer_.finish();
  console::FileFailure failure = console::FileFailure::kNone;
  file_ = file ? std::move(file) : files_.openAppendFile(path, &failure);
  if (!file_) {
    notice_ = "Journal stopped: " + std::string(console::fileFailureMessage(failure)) +
              " - the laps stay in memory";
    return false;
  }
  path_ = path;
  const float clock = console_.clockSeconds();
  // Appended as it stands, the cut-off line would run into the next one and make a line that
  // might even read as an event.
  append((tornLastLine ? "\n" + eventLine(clock, event::kTorn) : std::string()) +
         eventLine(clock, event::kResumed));
  return file_ != nullptr;
}

void Journal::append(const std::string& line) {
  if (!file_) return;
  console::FileFailure failure = console::FileFailure::kNone;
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
  const console::FileFailure failure = syncer_.takeFailure();
  if (failure != console::FileFailure::kNone && file_) stop(failure);
}

void Journal::stop(console::FileFailure failure) {
  // A sync under way still holds the file; what it may tell of the file is told here.
  syncer_.finish();
  syncer_.takeFailure();
  file_.reset();
  notice_ = "Journal stopped: " + std::string(console::fileFailureMessage(failure)) +
            " - the laps stay in memory, key 8 saves them";
  if (notice_.size() > kNoticeWidth) notice_.resize(kNoticeWidth);
}

std::string Journal::takeNotice() {
  std::string notice = std::move(notice_);
  notice_.clear();
  return notice;
}

void Journal::beforeBlocking() {
  stopIfSyncFailed();
  requestSync();
  if (notice_.empty()) return;
  console_.screen().putText(kNoticeRow, 1, takeNotice());
}

}  // namespace korvelin::journal
