#include "journal/journal_reader.hpp"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "journal/journal_format.hpp"
#include "run/clock.hpp"
#include "run/session.hpp"

namespace korvelin::journal {
namespace {

// A line cut into its fields: blanks separate them, and a quoted field runs to its closing
// quote, blanks included.
std::optional<std::vector<std::string_view>> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = at;
    if (line[at] == '"') {
      ++end;
      while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
      if (end >= line.size()) return std::nullopt;
      ++end;
      if (end < line.size() && line[end] != ' ') return std::nullopt;
    } else {
      while (end < line.size() && line[end] != ' ') ++end;
    }
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// A line ends at LF, CR LF or a lone CR (an editor that keeps the old Macintosh line ends).
// Returns the line starting at at and moves at past its end; ended is false for a last line
// without a line end.
std::string_view nextLine(std::string_view text, std::size_t& at, bool& ended) {
  const std::size_t end = text.find_first_of("\r\n", at);
  ended = end != std::string_view::npos;
  const std::string_view line = text.substr(at, ended ? end - at : std::string_view::npos);
  if (!ended) {
    at = text.size();
  } else {
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return line;
}

// The byte order mark that Notepad may put in front of a UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line the reader passes over: an empty one, or a person's note.
bool isNote(std::string_view line) { return line.empty() || line[0] == '#'; }

bool isTornMarker(std::string_view line) {
  const auto fields = splitFields(line);
  return fields && fields->size() == 2 && isTimeOfDayField((*fields)[0]) &&
         (*fields)[1] == event::kTorn;
}

std::string shownField(std::string_view field) {
  std::string shown(field.substr(0, 40));
  for (char& ch : shown) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b >= 0x7F) ch = '?';
  }
  return "\"" + shown + (field.size() > 40 ? "...\"" : "\"");
}

// The state of the reading between two lines; the first error ends it.
class Replay {
 public:
  explicit Replay(JournalRun& run) : run_(run) {}

  // Takes in one line of events; false with error_ set when it cannot.
  bool takeLine(std::string_view line);

  int lines() const { return lines_; }
  const std::string& error() const { return error_; }
  bool started() const { return started_; }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  bool expectCount(std::size_t count);
  std::optional<float> clockField(std::string_view field);
  std::optional<float> trackLengthField(std::string_view field);
  std::optional<int> carField(std::string_view field);
  std::optional<int> portField(std::string_view field);
  std::optional<std::string> nameField(std::string_view field);
  bool takeHeader(std::string_view line);
  bool takeEvent(std::string_view word);
  bool readSession();
  bool takeEventSetUp(std::string_view word);
  std::optional<int> wholeField(std::string_view field, int most, std::string_view what);

  JournalRun& run_;
  std::vector<std::string_view> fields_;
  std::string error_;
  int lines_ = 0;
  bool headerRead_ = false;
  bool setupRead_ = false;
  int version_ = 0;
  bool started_ = false;
  // The event as read between the set-up and the start, taken into the model at the start.
  std::string title_;
  std::array<run::Entry, run::kCars> entries_;
  run::RaceRules rules_;
  bool rulesRead_ = false;
};

bool Replay::takeLine(std::string_view line) {
  ++lines_;
  if (!headerRead_) return takeHeader(line);
  const auto fields = splitFields(line);
  if (!fields) return fail("cannot be read: a quoted text is not closed");
  fields_ = *fields;
  if (fields_.size() < 2 || !isTimeOfDayField(fields_[0])) {
    return fail(
        "cannot be read: an event line starts with its time of day (HH:MM:SS.hh) "
        "and the event");
  }
  return takeEvent(fields_[1]);
}

bool Replay::takeHeader(std::string_view line) {
  headerRead_ = true;
  const auto fields = splitFields(line);
  if (!fields || fields->size() != 2 || (*fields)[0] != kFormatName) {
    return fail("this is not a korvelin journal (its first line must be \"" +
                std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\")");
  }
  const std::string_view version = (*fields)[1];
  int number = 0;
  for (const char ch : version) {
    if (ch < '0' || ch > '9' || number > 100000) return fail("the format version is not a number");
    number = number * 10 + (ch - '0');
  }
  if (number > kFormatVersion) {
    return fail("the journal has format version " + std::to_string(number) +
                ", newer than this program reads (" + std::to_string(kFormatVersion) + ")");
  }
  if (number < 1) return fail("the format version is not a number");
  version_ = number;
  return true;
}

bool Replay::expectCount(std::size_t count) {
  if (fields_.size() == count + 2) return true;
  return fail("cannot be read: \"" + std::string(fields_[1]) + "\" takes " + std::to_string(count) +
              (count == 1 ? " field" : " fields") + ", the line has " +
              std::to_string(fields_.size() - 2));
}

std::optional<float> Replay::clockField(std::string_view field) {
  const auto value = readNumberField(field);
  // The clock reads seconds since midnight.
  if (!value || *value < 0 || *value >= run::kSecondsPerDay) {
    fail("the clock value " + shownField(field) + " is not a number of seconds since midnight");
    return std::nullopt;
  }
  return value;
}

std::optional<float> Replay::trackLengthField(std::string_view field) {
  const auto value = readNumberField(field);
  if (!value) {
    fail("the track length " + shownField(field) + " is not a number");
    return std::nullopt;
  }
  // Any finite number key 7 takes, a negative one too: the reader takes what the writer wrote.
  return value;
}

std::optional<int> Replay::portField(std::string_view field) {
  int value = 0;
  bool digits = !field.empty() && field.size() <= 5;
  for (const char ch : field) {
    if (ch < '0' || ch > '9') digits = false;
    if (digits) value = value * 10 + (ch - '0');
  }
  // Port 0 asks the system for one: the line records the port the server was given.
  if (!digits || value < 1 || value > 65535) {
    fail("the port " + shownField(field) + " is not 1 to 65535");
    return std::nullopt;
  }
  return value;
}

std::optional<int> Replay::carField(std::string_view field) {
  if (field.size() == 1 && field[0] >= '1' && field[0] <= '8') return field[0] - '0';
  fail("car " + shownField(field) + " does not exist (the cars are 1 to 8)");
  return std::nullopt;
}

std::optional<std::string> Replay::nameField(std::string_view field) {
  auto name = readQuotedField(field);
  if (!name) {
    fail("cannot be read: " + shownField(field) + " is not a quoted text");
    return std::nullopt;
  }
  return name;
}

bool Replay::readSession() {
  const std::size_t first = 4 + run::kCars;
  const std::string_view kind = fields_[first];
  run::Session session;
  if (kind == session::kPractice) {
    if (!expectCount(2 + run::kCars + 1)) return false;
  } else if (kind == session::kTime || kind == session::kLaps) {
    if (!expectCount(2 + run::kCars + 2)) return false;
    const std::string_view number = fields_[first + 1];
    long value = 0;
    for (const char ch : number) {
      if (ch < '0' || ch > '9' || value > 1000000) {
        value = -1;
        break;
      }
      value = value * 10 + (ch - '0');
    }
    const bool time = kind == session::kTime;
    // Journals before the current version were written when a race ran under a day.
    const long longest = version_ >= kFormatVersion ? run::kLongestRaceSeconds : kDayRaceSeconds;
    const long most = time ? longest : run::kMostRaceLaps;
    if (number.empty() || value < 1 || value > most) {
      return fail("the race's " + std::string(time ? "seconds " : "laps ") + shownField(number) +
                  " are not 1 to " + std::to_string(most));
    }
    session = time ? run::Session{run::SessionKind::kTimedRace, static_cast<int>(value), 0}
                   : run::Session{run::SessionKind::kLapRace, 0, static_cast<int>(value)};
  } else {
    return fail("the session " + shownField(kind) + " is neither practice, time nor laps");
  }
  run_.model.chooseSession(session);
  return true;
}

std::optional<int> Replay::wholeField(std::string_view field, int most, std::string_view what) {
  long value = 0;
  for (const char ch : field) {
    if (ch < '0' || ch > '9' || value > most) {
      value = -1;
      break;
    }
    value = value * 10 + (ch - '0');
  }
  if (field.empty() || value < 0 || value > most) {
    fail("the " + std::string(what) + " " + shownField(field) + " is not 0 to " +
         std::to_string(most));
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool Replay::takeEventSetUp(std::string_view word) {
  if (word == event::kTitle) {
    if (!expectCount(1)) return false;
    const auto title = nameField(fields_[2]);
    if (!title) return false;
    title_ = *title;
    return true;
  }
  if (word == event::kRules) {
    if (rulesRead_) return fail("a second \"rules\" line");
    if (!expectCount(6)) return false;
    int* const fields[] = {&rules_.minimumPitSeconds,      &rules_.mandatoryStops,
                           &rules_.maximumStintSeconds,    &rules_.minimumDriveSeconds,
                           &rules_.pitsClosedFirstSeconds, &rules_.pitsClosedLastSeconds};
    for (std::size_t i = 0; i < 6; ++i) {
      const auto value = wholeField(fields_[2 + i], i == 1 ? 999 : run::kLongestRaceSeconds,
                                    i == 1 ? "number of stops" : "rule's seconds");
      if (!value) return false;
      *fields[i] = *value;
    }
    rulesRead_ = true;
    return true;
  }
  // An entry: the car, the team, the class and the drivers.
  if (fields_.size() < 5) return fail("cannot be read: an entry has its car, team and class");
  const auto car = carField(fields_[2]);
  if (!car) return false;
  run::Entry& entry = entries_[static_cast<std::size_t>(*car - 1)];
  if (entry.entered()) return fail("a second entry of car " + std::to_string(*car));
  run::Entry read;
  const auto team = nameField(fields_[3]);
  if (!team) return false;
  if (team->empty()) return fail("the team of car " + std::to_string(*car) + " is empty");
  const auto carClass = nameField(fields_[4]);
  if (!carClass) return false;
  read.team = *team;
  read.carClass = *carClass;
  for (std::size_t i = 5; i < fields_.size(); ++i) {
    const auto driver = nameField(fields_[i]);
    if (!driver) return false;
    read.drivers.push_back(*driver);
  }
  entry = std::move(read);
  return true;
}

bool Replay::takeEvent(std::string_view word) {
  run::RunModel& model = run_.model;
  if (!setupRead_) {
    if (word != event::kSetup) return fail("the second line must be the run's set-up");
    // Version 2 ends the set-up with the session, one or two fields, read after the rest.
    if (version_ >= 2 ? fields_.size() < 2 + 2 + run::kCars + 1 && !expectCount(2 + run::kCars + 1)
                      : !expectCount(2 + run::kCars)) {
      return false;
    }
    if (fields_[2] == unitsField(run::Units::kMetric)) {
      model.chooseUnits(run::Units::kMetric);
    } else if (fields_[2] == unitsField(run::Units::kEnglish)) {
      model.chooseUnits(run::Units::kEnglish);
    } else {
      return fail("the units " + shownField(fields_[2]) + " are neither metric nor english");
    }
    const auto length = trackLengthField(fields_[3]);
    if (!length) return false;
    model.changeTrackLength(*length);
    for (int car = 1; car <= run::kCars; ++car) {
      // The identifiers as they stood, NULs of a never-entered one included.
      auto name = readQuotedField(fields_[3 + car]);
      if (!name) return fail("cannot be read: the identifier of car " + std::to_string(car));
      model.changeIdentifier(car, *name);
    }
    if (version_ >= 2 && !readSession()) return false;
    setupRead_ = true;
    return true;
  }
  if (!started_) {
    if (version_ >= kEventVersion &&
        (word == event::kTitle || word == event::kRules || word == event::kEntry)) {
      return takeEventSetUp(word);
    }
    if (word != event::kStart) {
      return fail(version_ >= kEventVersion
                      ? "the set-up is followed by the event (title, rules, entry) and the start"
                      : "the third line must be the run's start");
    }
    if (!expectCount(1)) return false;
    const auto clock = clockField(fields_[2]);
    if (!clock) return false;
    model.chooseEvent(std::move(title_), entries_, rules_);
    model.start(*clock);
    started_ = true;
    return true;
  }

  run_.quitAtEnd = false;
  if (word == event::kPress || word == event::kWithdraw || word == event::kSplit) {
    const bool split = word == event::kSplit;
    if (split && version_ < kSplitVersion) {
      return fail("a split line needs format version " + std::to_string(kSplitVersion) +
                  " (the journal has version " + std::to_string(version_) + ")");
    }
    if (!expectCount(2)) return false;
    const auto car = carField(fields_[2]);
    if (!car) return false;
    const auto clock = clockField(fields_[3]);
    if (!clock) return false;
    if (model.finished()) {
      return fail(split ? "a split after the run was finished"
                        : "a car key after the run was finished");
    }
    if (word == event::kPress) return model.press(*car, *clock);
    const run::Car& c = model.car(*car);
    if (split) {
      if (c.lapCount() == 0 || c.laps().back().endClock != *clock) {
        return fail("splits a lap of car " + std::to_string(*car) + " ending at " +
                    std::string(fields_[3]) + ", which is not that car's last completed lap");
      }
      return model.split(*car);
    }
    if (c.presses().empty() || c.presses().back().clock != *clock) {
      return fail("withdraws a press of car " + std::to_string(*car) + " at " +
                  std::string(fields_[3]) + ", which is not that car's last press");
    }
    return model.withdraw(*car);
  }
  if (word == event::kPitIn || word == event::kPitOut || word == event::kPitWithdraw) {
    if (version_ < kPitVersion) {
      return fail("a " + std::string(word) + " line needs format version " +
                  std::to_string(kPitVersion) + " (the journal has version " +
                  std::to_string(version_) + ")");
    }
    if (!expectCount(2)) return false;
    const auto car = carField(fields_[2]);
    if (!car) return false;
    const auto clock = clockField(fields_[3]);
    if (!clock) return false;
    if (model.finished()) return fail("a pit mark after the run was finished");
    const run::Car& c = model.car(*car);
    if (word == event::kPitIn) {
      if (c.inPit()) return fail("car " + std::to_string(*car) + " is in the pit lane already");
      return model.enterPit(*car, *clock);
    }
    if (word == event::kPitOut) {
      if (!c.inPit()) return fail("car " + std::to_string(*car) + " is not in the pit lane");
      return model.leavePit(*car, *clock);
    }
    if (c.pitMarks().empty() || c.pitMarks().back() != *clock) {
      return fail("takes back a pit mark of car " + std::to_string(*car) + " at " +
                  std::string(fields_[3]) + ", which is not that car's last pit mark");
    }
    return model.withdrawPitMark(*car);
  }
  if (word == event::kFinish) {
    if (!expectCount(1)) return false;
    const auto clock = clockField(fields_[2]);
    if (!clock) return false;
    return model.finish(*clock);
  }
  if (word == event::kReopen) {
    if (version_ < kReopenVersion) {
      return fail("a reopen line needs format version " + std::to_string(kReopenVersion) +
                  " (the journal has version " + std::to_string(version_) + ")");
    }
    if (!expectCount(1)) return false;
    const auto clock = clockField(fields_[2]);
    if (!clock) return false;
    if (!model.finished() || model.finishClock() != *clock) {
      return fail("reopens a finish at " + std::string(fields_[2]) +
                  ", which is not the run's finish");
    }
    return model.reopen();
  }
  if (word == event::kTrack) {
    if (!expectCount(1)) return false;
    const auto length = trackLengthField(fields_[2]);
    if (!length) return false;
    model.changeTrackLength(*length);
    return true;
  }
  if (word == event::kName) {
    if (!expectCount(2)) return false;
    const auto car = carField(fields_[2]);
    if (!car) return false;
    const auto name = nameField(fields_[3]);
    if (!name) return false;
    model.changeIdentifier(*car, *name);
    return true;
  }
  if (word == event::kSaved) {
    if (!expectCount(1)) return false;
    if (!readQuotedField(fields_[2])) {
      return fail("cannot be read: " + shownField(fields_[2]) + " is not a quoted text");
    }
    return true;
  }
  if (word == event::kResumed) {
    if (!expectCount(0)) return false;
    // The laps running here hold the outage.
    model.resume();
    return true;
  }
  if (word == event::kLive) {
    if (version_ < kLiveVersion) {
      return fail("a live line needs format version " + std::to_string(kLiveVersion) +
                  " (the journal has version " + std::to_string(version_) + ")");
    }
    if (fields_.size() != 3 && !expectCount(2)) return false;
    const auto port = portField(fields_[2]);
    if (!port) return false;
    std::optional<int> feed;
    if (fields_.size() == 4) {
      feed = portField(fields_[3]);
      if (!feed) return false;
    }
    run_.livePort = port;
    run_.feedPort = feed;
    return true;
  }
  if (word == event::kTorn) return expectCount(0);
  if (word == event::kQuit) {
    if (!expectCount(0)) return false;
    run_.quitAtEnd = true;
    return true;
  }
  if (word == event::kSetup || word == event::kStart) {
    return fail("a journal holds one run: a second \"" + std::string(word) + "\"");
  }
  return fail("cannot be read: there is no event " + shownField(word));
}

}  // namespace

bool readsAsJournal(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t at = 0;
  while (at < text.size()) {
    bool ended = false;
    const std::string_view line = nextLine(text, at, ended);
    if (isNote(line)) continue;
    // The header as takeHeader cuts it into fields; a cut-off or damaged header still makes
    // the file a journal, one that --resume or a person may yet mend.
    const auto fields = splitFields(line);
    return fields && !fields->empty() && (*fields)[0] == kFormatName;
  }
  return false;
}

// The reader's state between two parts: the run, the replay over it, and the line that waits
// for its end.
struct JournalReader::Reading {
  JournalRun run;
  Replay replay{run};
  std::string waiting;          // the start of a line whose end has not been written yet
  int lineNumber = 0;           // complete lines taken in
  bool beginning = true;        // nothing taken in yet: a byte order mark may come
  bool afterCr = false;         // the last line ended with a CR that an LF may follow
  bool lastTakenOpen = false;   // the last line was taken in without seeing the line after it
  bool spent = false;
};

JournalReader::JournalReader() : reading_(std::make_unique<Reading>()) {}
JournalReader::~JournalReader() = default;
JournalReader::JournalReader(JournalReader&&) noexcept = default;
JournalReader& JournalReader::operator=(JournalReader&&) noexcept = default;

bool JournalReader::started() const { return reading_->replay.started(); }

const JournalRun& JournalReader::run() const { return reading_->run; }

void JournalReader::addObserver(run::RunObserver& observer) {
  reading_->run.model.addObserver(observer);
}

int JournalReader::lines() const { return reading_->lineNumber; }

JournalRun JournalReader::release() {
  reading_->spent = true;
  return std::move(reading_->run);
}

JournalReader::Taken JournalReader::take(std::string_view bytes, JournalError* error) {
  Reading& r = *reading_;
  if (r.spent) {
    error->line = r.lineNumber;
    error->message = "the journal could not be read";
    return Taken::kFailed;
  }
  std::string joined;
  std::string_view text = bytes;
  if (!r.waiting.empty()) {
    joined = std::move(r.waiting);
    joined.append(bytes);
    text = joined;
    r.waiting.clear();
  }
  if (r.beginning) {
    // A byte order mark may itself arrive in parts.
    if (text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
      r.waiting = std::string(text);
      return Taken::kRead;
    }
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    r.beginning = false;
  }
  // A CR LF cut between two parts is one line end.
  if (r.afterCr && !text.empty()) {
    if (text[0] == '\n') text.remove_prefix(1);
    r.afterCr = false;
  }
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const std::size_t lineStart = at;
    bool ended = false;
    const std::string_view line = nextLine(text, at, ended);
    if (!ended) {
      // The program is writing this line: it is taken in once its end is there.
      r.waiting = std::string(text.substr(lineStart));
      break;
    }
    ++r.lineNumber;
    r.afterCr = at == text.size() && text.back() == '\r';
    const bool openBefore = r.lastTakenOpen && first;
    first = false;
    r.lastTakenOpen = false;
    if (isNote(line)) continue;
    if (openBefore && isTornMarker(line)) {
      // The line before was taken in as an event before this marker said it never was one.
      r.spent = true;
      return Taken::kReadAgain;
    }
    // A line that the program was writing when it ended, and that a restart then closed with a
    // line end and a "torn" line, is no event whatever it holds.
    std::size_t after = at;
    bool nextEnded = false;
    if (const std::string_view next = nextLine(text, after, nextEnded);
        nextEnded && isTornMarker(next)) {
      continue;
    }
    if (!r.replay.takeLine(line)) {
      error->line = r.lineNumber;
      error->message = r.replay.error();
      r.spent = true;
      return Taken::kFailed;
    }
    r.lastTakenOpen = !nextEnded;
  }
  return Taken::kRead;
}

bool JournalReader::finish(JournalError* error) {
  Reading& r = *reading_;
  const int lines = r.lineNumber + (r.waiting.empty() ? 0 : 1);
  if (!r.waiting.empty()) {
    // The program ended while writing this line: what it held never reached the screen.
    r.run.tornLastLine = true;
    r.run.warning = "line " + std::to_string(lines) +
                    " is incomplete (the program ended while writing it) and was left out";
  }
  if (!r.replay.started()) {
    error->line = lines == 0 ? 1 : lines;
    error->message = r.replay.lines() == 0 ? "this is not a korvelin journal (it is empty)"
                                           : "the journal ends before its run's start";
    return false;
  }
  return true;
}

bool readJournal(std::string_view text, JournalRun* run, JournalError* error) {
  JournalReader reader;
  // A single part cannot cancel a line of an earlier one: kReadAgain does not come.
  if (reader.take(text, error) != JournalReader::Taken::kRead || !reader.finish(error)) {
    return false;
  }
  *run = reader.release();
  return true;
}

std::optional<run::SetUp> readSetUpFields(std::string_view fields) {
  // A journal of that set-up and a start, so that no rule of the set-up is read twice.
  const std::string text = headerLine() + eventLine(0, event::kSetup, fields) +
                           eventLine(0, event::kStart, numberField(0));
  JournalRun run;
  JournalError error;
  if (!readJournal(text, &run, &error)) return std::nullopt;
  return run.model.setUp();
}

}  // namespace korvelin::journal
