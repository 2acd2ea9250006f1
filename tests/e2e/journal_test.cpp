// The run journal on the real program: killed with SIGKILL at seeded moments it has lost
// nothing the screen showed, --resume goes on with the run, and the tools read it back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "figures/time_text.hpp"
#include "report/report.hpp"
#include "run/run.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

// The column of each car's lap times and the row of its first lap.
constexpr int kColumns[9] = {0, 6, 23, 41, 59, 6, 23, 41, 59};
int firstRow(int car) { return car <= 4 ? 4 : 14; }
int lastRow(int car) { return car <= 4 ? 12 : 23; }

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> journalsIn(const fs::path& directory) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// A new empty directory for a test's files, kept when the test fails.
std::string freshDirectory() {
  std::string pattern = (fs::temp_directory_path() / "korvelin-journal-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The program with arguments in directory; with asGiven, arguments is the whole command (the
// program under a timeout).
CommandResult korvelin(const std::vector<std::string>& arguments, const std::string& directory,
                       bool asGiven = false) {
  std::vector<std::string> argv;
  if (!asGiven) argv.push_back(KORVELIN_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv, directory);
}

// The laps the screen showed, car by car, as each appeared: the whole of what a report of
// the run may hold.
struct ShownRun {
  std::array<std::vector<std::string>, 9> lapTexts;  // index 0 unused
  std::array<bool, 9> running{};                     // a first press was shown
  std::array<std::string, 9> names;

  int laps(int car) const { return static_cast<int>(lapTexts[car].size()); }

  // The report key 8 writes of exactly these laps, from a run whose laps show these texts:
  // each lap in the middle of the thousandth its text shows.
  std::string report(run::Units units, float trackLength) const {
    run::RunModel model;
    model.chooseUnits(units);
    model.changeTrackLength(trackLength);
    for (int car = 1; car <= run::kCars; ++car) {
      std::string name = names[car].empty() ? std::string(8, '\0') : names[car].substr(0, 8);
      name.resize(8, ' ');
      model.changeIdentifier(car, name);
    }
    model.start(1);
    for (int car = 1; car <= run::kCars; ++car) {
      float clock = 1;
      if (!lapTexts[car].empty()) model.press(car, clock);
      for (const std::string& text : lapTexts[car]) {
        const std::size_t colon = text.find(':');
        const double seconds =
            std::stod(text.substr(0, colon)) * 60 + std::stod(text.substr(colon + 1));
        clock = static_cast<float>(clock + seconds + 0.0005);
        model.press(car, clock);
      }
    }
    return report::reportText(model);
  }
};

// The lap number as lap marking prints it five columns left of the lap text (" %100" from
// 100 on).
std::string lapNumberText(int lap) {
  if (lap >= 100) return " %" + std::to_string(lap);
  std::string text = std::to_string(lap);
  return std::string(3 - text.size(), ' ') + text;
}

// The row where lap marking prints the car's lap (the last row once the column is full).
int rowOfLap(int car, int lap) { return std::min(firstRow(car) + lap - 1, lastRow(car)); }

// Presses car's key and waits until the screen shows what the press did: the running lap
// of a first press, or the new lap's number and time; records what was shown.
void pressAndWatch(PtySession& session, ShownRun& shown, int car) {
  const int column = kColumns[car];
  // The clock counts hundredths: a press in the same hundredth as the one before would make a
  // lap of 0 seconds, which is no lap for the report.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  session.sendKey("F" + std::to_string(car));
  if (!shown.running[car]) {
    ASSERT_TRUE(session.waitUntil(
        [&] { return matches(lapTextAt(session, firstRow(car), column), " #:%#.000"); }, kPatience))
        << session.screenText();
    shown.running[car] = true;
    return;
  }
  const int lap = shown.laps(car) + 1;
  const std::size_t at = static_cast<std::size_t>(column - 6);
  // Lap marking prints the number and the time in one go; in a full column the refresh may
  // have scrolled the lap one row up as its lap line before the screen was sent.
  int row = 0;
  const auto numberShown = [&] {
    const int marked = rowOfLap(car, lap);
    if (session.rowText(marked).compare(at, lapNumberText(lap).size(), lapNumberText(lap)) == 0) {
      row = marked;
      return true;
    }
    std::string line = std::to_string(lap);
    line.insert(0, line.size() < 3 ? 3 - line.size() : 0, ' ');
    if (marked == lastRow(car) && session.rowText(marked - 1).compare(at, line.size(), line) == 0) {
      row = marked - 1;
      return true;
    }
    return false;
  };
  ASSERT_TRUE(session.waitUntil(numberShown, kPatience))
      << "lap " << lap << " of car " << car << "\n"
      << session.screenText();
  // The rest of the screen's update may still be on its way.
  session.drain(0.03);
  ASSERT_TRUE(numberShown()) << session.screenText();
  shown.lapTexts[car].push_back(lapTextAt(session, row, column));
}

struct KillCase {
  int seed;
  bool midnight;  // the run crosses midnight
  bool long_;     // a car completes more than 200 laps
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << "seed " << c.seed << (c.midnight ? " midnight" : "") << (c.long_ ? " 205 laps" : "");
}

// The faked clock of a run across midnight: the time of day moved so that midnight falls a
// few seconds after the program starts.
std::vector<std::pair<std::string, std::string>> fakedMidnight(double secondsToMidnight) {
  const double real =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double toMidnight = 86400.0 - std::fmod(real, 86400.0);
  const auto offset = static_cast<long long>(std::ceil(toMidnight - secondsToMidnight));
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"},
          {"FAKETIME", (offset >= 0 ? "+" : "") + std::to_string(offset)},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"TZ", "UTC"},
          {"ASAN_OPTIONS", std::string(asan != nullptr && *asan ? std::string(asan) + ":" : "") +
                               "verify_asan_link_order=0"}};
}

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LosesNoLapTheScreenShowedAndResumes) {
  const KillCase c = GetParam();
  std::mt19937 random(20261223u + static_cast<unsigned>(c.seed));
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };

  const std::string directory = freshDirectory();
  std::shared_ptr<void> cleanup(nullptr, [&](void*) {
    if (!::testing::Test::HasFailure()) fs::remove_all(directory);
  });
  PtySession::Options options;
  options.directory = directory;
  if (c.midnight) options.environment = fakedMidnight(3);
  ShownRun shown;
  shown.names[1] = "Kart 14";
  shown.names[6] = "Blue 7";
  {
    PtySession session(options);
    ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
    ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {6, "Blue 7"}}));
    ASSERT_NO_FATAL_FAILURE(startRun(session));
    const std::vector<int> cars = {1, 6, pick(2, 4)};
    const int presses = c.long_ ? 206 : c.midnight ? 12 : pick(0, 14);
    for (int i = 0; i < presses; ++i) {
      const int car = c.long_ ? 1 : cars[static_cast<std::size_t>(pick(0, 2))];
      ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, car));
      if (!c.long_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.midnight ? 500 : pick(0, 150)));
      }
    }
    // The seeded moment: some time after the last lap showed, mid-second or on a refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 400)));
    session.sendSignal(SIGKILL);
    const auto status = session.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGKILL);
    session.drain(0.05);
  }

  const std::vector<fs::path> journals = journalsIn(directory);
  ASSERT_EQ(journals.size(), 1u);
  if (c.midnight) {
    // The presses fell on both sides of midnight: clock values near the day's end and its start.
    const std::string text = fileText(journals[0]);
    EXPECT_NE(text.find("\n23:59:5"), std::string::npos) << text;
    EXPECT_NE(text.find("\n00:00:0"), std::string::npos) << text;
  }
  // Every fourth run stands for a power cut in the middle of a write: the journal ends in a
  // line without its line end, which would read as a press of car 3 were it complete.
  const bool torn = c.seed % 4 == 2;
  if (torn) {
    std::ofstream(journals[0], std::ios::binary | std::ios::app) << "12:00:00.00 press 3 4320";
  }
  const CommandResult report = korvelin({"--report", journals[0].string()}, directory);
  ASSERT_EQ(report.status, 0) << report.describe();
  EXPECT_EQ(report.out, shown.report(run::Units::kEnglish, 0))
      << report.describe() << fileText(journals[0]);
  EXPECT_EQ(report.err.find("is incomplete") != std::string::npos, torn) << report.err;
  if (c.seed % 2 == 1 && !c.midnight) return;

  // --resume goes on with the run: the laps shown again, more presses, F10 and key 8.
  options.arguments = {"--resume"};
  PtySession session(options);
  ASSERT_TRUE(session.waitForRowContaining(25, "10Quit", kPatience)) << session.screenText();
  for (const int car : {1, 6}) {
    for (int lap = 1; lap <= shown.laps(car) && shown.laps(car) < lastRow(car) - firstRow(car) + 1;
         ++lap) {
      EXPECT_EQ(lapTextAt(session, firstRow(car) + lap - 1, kColumns[car]),
                shown.lapTexts[car][lap - 1])
          << session.screenText();
    }
  }
  for (int i = 0; i < 3; ++i)
    ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, i == 1 ? 6 : 1));
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.send("8");
  ASSERT_TRUE(session.waitForRowContaining(10, "'name.suf'? ", kPatience)) << session.screenText();
  session.send("after.txt\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  const std::string saved = fileText(fs::path(directory) / "after.txt");
  EXPECT_EQ(saved, shown.report(run::Units::kEnglish, 0));
  session.send("\x1b");
  ASSERT_TRUE(session.waitForRowContaining(11, "Really want to quit", kPatience))
      << session.screenText();
  session.send("y\r");
  ASSERT_TRUE(session.waitForExit().has_value());
  // The journal after the outage still gives key 8's very bytes, and it now ends with the quit.
  const CommandResult again = korvelin({"--report", journals[0].string()}, directory);
  EXPECT_EQ(again.out, saved) << again.describe();
  EXPECT_EQ(korvelin({"--resume"}, directory).status, 2);
}

std::vector<KillCase> killCases() {
  std::vector<KillCase> cases;
  for (int seed = 0; seed < 20; ++seed) cases.push_back({seed, seed == 3, seed == 7});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeded, KilledRun, ::testing::ValuesIn(killCases()), [](const auto& info) {
  const KillCase& c = info.param;
  return "seed" + std::to_string(c.seed) + (c.midnight ? "Midnight" : "") + (c.long_ ? "Long" : "");
});

// A journal written out by hand: car 1 with three laps, car 6 with two, after the set-up.
std::string handJournal() {
  const std::string none = "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00    \"";
  std::string text = "korvelin-journal 1\n10:00:00.00 setup metric 1.2 \"Kart 14     \"";
  for (int car = 2; car <= 8; ++car)
    text += " " + (car == 6 ? std::string("\"Bl\\x81, 7     \"") : none);
  text +=
      "\n10:00:00.00 start 36000\n"
      "10:00:01.00 press 1 36001\n10:00:02.50 press 6 36002.5\n10:01:13.34 press 1 36073.34\n"
      "10:02:20.00 press 6 36140\n10:02:25.12 press 1 36145.12\n10:03:30.00 press 1 36210\n"
      "10:03:31.00 press 6 36211\n10:03:32.00 withdraw 6 36211\n10:04:00.00 finish 36240\n";
  return text;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class JournalTools : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = freshDirectory();
    journal_ = (fs::path(directory_) / "korvelin-journal-20261223-100000.txt").string();
    writeFile(journal_, handJournal());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(directory_);
  }
  std::string directory_;
  std::string journal_;
};

TEST_F(JournalTools, ReportAndCsvAgreeLapForLap) {
  const CommandResult report = korvelin({"--report", journal_}, directory_);
  ASSERT_EQ(report.status, 0) << report.describe();
  const CommandResult csv = korvelin({"--csv", journal_, "-o", "laps.csv"}, directory_);
  ASSERT_EQ(csv.status, 0) << csv.describe();
  EXPECT_EQ(csv.out, "");
  const std::string table = fileText(fs::path(directory_) / "laps.csv");
  // The CSV's laps are the exact differences of the presses' hundredths; the report's are
  // single precision, 72.339 for the 72.34 between 36001 and 36073.34.
  EXPECT_EQ(table,
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:12.34,72.34,10:01:13.34,,yes\r\n"
            "1,Kart 14,2,1:11.78,71.78,10:02:25.12,,yes\r\n"
            "1,Kart 14,3,1:04.88,64.88,10:03:30.00,,yes\r\n"
            "6,\"Bl\xC3\xBC, 7\",1,2:17.50,137.50,10:02:20.00,,yes\r\n");
  // Every row's lap stands in the report's lap table on its row, in the car's column, as a lap
  // line whose time is the CSV's to within the report's rounding: under half a hundredth.
  const std::vector<std::string> lines = splitLines(report.out);
  for (const std::string& row : splitLines(table)) {
    if (row.rfind("car,", 0) == 0) continue;
    const int car = row[0] - '0';
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char ch : row) {
      if (ch == '"') quoted = !quoted;
      if (ch == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += ch;
      }
    }
    fields.push_back(field);
    ASSERT_EQ(fields.size(), 8u) << row;
    const int lap = std::stoi(fields[2]);
    const double seconds = std::stod(fields[4]);
    const std::size_t tableStart = car <= 4 ? 3 : 3 + 2 * 3 + 1;
    const std::string& line = lines.at(tableStart + 2 * static_cast<std::size_t>(lap) - 1);
    std::string prefix = figures::lapLineText(lap, "");
    prefix.pop_back();
    bool found = false;
    for (std::size_t at = line.find(prefix); at != std::string::npos && !found;
         at = line.find(prefix, at + 1)) {
      const std::string shown = line.substr(at + prefix.size(), 9);
      const std::size_t colon = shown.find(':');
      if (colon == std::string::npos) continue;
      const double reported =
          std::stod(shown.substr(0, colon)) * 60 + std::stod(shown.substr(colon + 1));
      found = std::fabs(reported - seconds) < 0.005;
    }
    EXPECT_TRUE(found) << row << "\n" << line;
  }
  EXPECT_NE(report.out.find("Completed laps =  3 "), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("Driver = Bl\x81, 7      \r\n  Total track time =  2:17.500       "
                            "Completed laps =  1 \r\n"),
            std::string::npos)
      << report.out;
}

TEST_F(JournalTools, ATornLastLineIsLeftOutWithOneLine) {
  const CommandResult whole = korvelin({"--report", journal_}, directory_);
  writeFile(journal_, handJournal() + "10:04:10.00 tra");
  const CommandResult torn = korvelin({"--report", journal_}, directory_);
  EXPECT_EQ(torn.status, 0) << torn.describe();
  EXPECT_EQ(torn.out, whole.out);
  EXPECT_EQ(torn.err, "korvelin: " + journal_ +
                          ": line 13 is incomplete (the program ended while writing it) and was "
                          "left out\n");
}

struct BadCase {
  const char* what;
  std::string text;
  std::string message;  // after "korvelin: FILE:"
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.what; }

class BadJournalFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadJournalFile, NamesTheFileAndTheLineAndWritesNothing) {
  const std::string directory = freshDirectory();
  const fs::path journal = fs::path(directory) / "bad.txt";
  writeFile(journal, GetParam().text);
  const auto before = fs::last_write_time(journal);
  for (const char* mode : {"--report", "--csv"}) {
    const CommandResult result = korvelin({mode, journal.string(), "-o", "out.txt"}, directory);
    EXPECT_EQ(result.status, 2) << result.describe();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvelin: " + journal.string() + ":" + GetParam().message + "\n");
    EXPECT_FALSE(fs::exists(fs::path(directory) / "out.txt"));
  }
  EXPECT_EQ(fileText(journal), GetParam().text);
  EXPECT_EQ(fs::last_write_time(journal), before);
  // --resume refuses it the same way, before it touches the terminal.
  EXPECT_EQ(korvelin({"--resume", journal.string()}, directory).status, 2);
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadJournalFile,
    ::testing::Values(
        BadCase{
            "a report", "             LAP TIMING REPORT\r\n",
            "1: this is not a korvelin journal (its first line must be \"korvelin-journal 4\")"},
        BadCase{"a newer version", "korvelin-journal 7\n",
                "1: the journal has format version 7, newer than this program reads (4)"},
        BadCase{"car 9", handJournal() + "10:04:10.00 press 9 36250\n",
                "13: car \"9\" does not exist (the cars are 1 to 8)"},
        BadCase{"a clock value that is no number", handJournal() + "10:04:10.00 press 2 3625O\n",
                "13: the clock value \"3625O\" is not a number of seconds since midnight"},
        BadCase{"a line that cannot be read", handJournal() + "a lap of car 2\n",
                "13: cannot be read: an event line starts with its time of day (HH:MM:SS.hh) and "
                "the event"}),
    [](const auto& info) {
      std::string name;
      for (const char ch : std::string(info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name;
    });

TEST(CommandLine, HelpVersionAndWrongUse) {
  const CommandResult help = korvelin({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: korvelin [--race TIME|LAPS] [--live[=PORT] [--rmonitor[=PORT]]\n"
                                 "                [--title TEXT]] [--event FILE [--run NAME]] [--resume [JOURNAL]]\n", 0), 0u)
      << help.out;
  EXPECT_EQ(help.err, "");
  const CommandResult version = korvelin({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvelin 1.0\n");
  struct Wrong {
    std::vector<std::string> arguments;
    std::string message;
  };
  for (const Wrong& wrong : std::vector<Wrong>{
           {{"--fast"}, "unknown option '--fast'"},
           {{"--resume=heat1.txt"}, "option '--resume' takes no value"},
           {{"-x"}, "unknown option '-x'"},
           {{"--report"}, "option '--report' needs a value"},
           {{"--csv", "a", "b"}, "unexpected argument 'b'"},
           {{"--resume", "a", "b"}, "unexpected argument 'b'"},
           {{"race.txt"}, "unexpected argument 'race.txt'"},
           {{"-o", "x"}, "option '-o' goes with --report, --csv or --results"},
           {{"--report", "a", "--csv", "b"}, "--report, --csv, --results, --meeting, --resume and race control's decisions go one at a time"},
           {{"--race", "20"}, "--race takes a time (20min, 1h30min, 90s) or a number of laps (15laps)"},
           {{"--race=48h1s"}, "--race takes a time (20min, 1h30min, 90s) or a number of laps (15laps)"},
           {{"--race", "172801s"}, "--race takes a time (20min, 1h30min, 90s) or a number of laps (15laps)"},
           {{"--race", "10000laps"}, "--race takes a time (20min, 1h30min, 90s) or a number of laps (15laps)"},
           {{"--race", "15laps", "--csv", "a"}, "--race goes with the program, not with a journal's output"},
           {{"--race", "20min", "--resume"}, "--race goes with a new run: a resumed run keeps its own session"},
           {{"--rmonitor"}, "--rmonitor goes with --live"},
           {{"--marks"}, "--marks goes with --results"},
           {{"--csv", "a", "--marks"}, "--marks goes with --results"},
           {{"--title", "Heat 2"}, "--title goes with --live, --event or --results"},
           {{"--title", "Heat 2", "--report", "a"}, "--title goes with --live, --event or --results"},
           {{"--live", "--rmonitor=65536"}, "the port of --rmonitor is 0 to 65535"},
           {{"--results", "a", "--resume"}, "--report, --csv, --results, --meeting, --resume and race control's decisions go one at a time"},
           {{"--live=99999"}, "the port of --live is 0 to 65535"},
           {{"--live=80x"}, "the port of --live is 0 to 65535"},
           {{"--live", "--csv", "a"}, "--live goes with the program, not with a journal's output"},
           {{"--event", "e.toml", "--resume"}, "--event goes with a new run: a resumed run keeps its own event"},
           {{"--event", "e.toml", "--csv", "a"}, "--event goes with the program, not with a journal's output"},
           {{"--run", "Senior heat 2"}, "--run goes with --event: the run is one of its day's programme"},
           {{"--event", "e.toml", "--run="}, "the run's name is empty"},
           {{"--meeting", "day"}, "--meeting reads the day's programme from its event file: give it with --event FILE"},
           {{"--meeting", "day", "--event", "e.toml", "--run", "Heat 1"}, "--run goes with the program, not with --meeting"},
           {{"--meeting=", "--event", "e.toml"}, "the meeting's folder is empty (. for the working directory)"},
           {{"--meeting", "day", "--csv", "a"}, "--report, --csv, --results, --meeting, --resume and race control's decisions go one at a time"},
           {{"--penalty", "a", "3"}, "--penalty takes JOURNAL CAR (+SECONDS|-LAPS|stop-go|dsq) [REASON]"},
           {{"--penalty", "a", "9", "+10"}, "the car is 1 to 8"},
           {{"--penalty", "a", "3", "10"}, "the penalty is +SECONDS (time added, +10), -LAPS (laps taken off, -1), stop-go or dsq"},
           {{"--penalty", "a", "3", "+5", "-o", "x"}, "option '-o' goes with --report, --csv or --results"},
           {{"--penalty", "a", "3", "+5", "--csv", "a"}, "--report, --csv, --results, --meeting, --resume and race control's decisions go one at a time"},
           {{"--driver", "a", "3", "0", "Ann"}, "the stint is 1 to 999"},
           {{"--driver", "a", "3", "1"}, "--driver takes JOURNAL CAR STINT NAME"},
           {{"--withdraw-decision", "a", "x"}, "the decision to withdraw is its number, 1 or more"},
           {{"--withdraw-decision", "a"}, "--withdraw-decision takes JOURNAL N"},
           {{"--voice", "en"}, "--voice and --rate go with --speak"},
           {{"--rate", "170"}, "--voice and --rate go with --speak"},
           {{"--speak", "--rate", "20"}, "--rate takes 80 to 500 words a minute"},
           {{"--speak", "--rate=170x"}, "--rate takes 80 to 500 words a minute"},
           {{"--speak", "--voice", "en", "--csv", "a"}, "--speak goes with the program, not with a journal's output"}}) {
    const CommandResult result = korvelin(wrong.arguments, "");
    EXPECT_EQ(result.status, 2) << result.describe();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvelin: " + wrong.message + " (try 'korvelin --help')\n")
        << result.describe();
  }
}

// A run the day's programme does not hold is refused before anything starts, with the runs
// it does hold; so is a run asked of an event file without a programme.
TEST(CommandLine, ARunNotOfTheDayIsRefusedNamingTheRuns) {
  const std::string directory = freshDirectory();
  const fs::path day = fs::path(directory) / "day.toml";
  writeFile(day,
            "[[class]]\nname = \"Senior\"\nnumbers = [50, 99]\n"
            "[[run]]\nname = \"Senior heat 1\"\nkind = \"heat\"\nsession = \"10laps\"\n"
            "classes = [\"Senior\"]\n"
            "[[run]]\nname = \"Senior final\"\nkind = \"final\"\nsession = \"15laps\"\n"
            "classes = [\"Senior\"]\n");
  const fs::path team = fs::path(directory) / "team.toml";
  writeFile(team, "title = \"Six hours\"\n");
  struct Case {
    fs::path file;
    std::string run;
    std::string message;
  };
  for (const Case& c : {
           Case{day, "Senior heat 2",
                "no run of the day is named \"Senior heat 2\"; its runs are \"Senior heat 1\", "
                "\"Senior final\""},
           Case{team, "Senior heat 1",
                "has no day's programme: --run names one of its [[run]] tables"}}) {
    const CommandResult result = korvelin({"--event", c.file.string(), "--run", c.run}, directory);
    EXPECT_EQ(result.status, 2) << result.describe();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvelin: " + c.file.string() + ": " + c.message + "\n");
  }
  // Nothing was started: no journal.
  EXPECT_TRUE(journalsIn(directory).empty());
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// A working directory that takes no file: the journal and the rescue report go to the state
// directory, and row 2 says where the journal went.
TEST(JournalE2e, AWorkingDirectoryThatTakesNoFileUsesTheStateDirectory) {
  const std::string state = freshDirectory();
  PtySession::Options options;
  options.environment = {{"XDG_STATE_HOME", state}};
  PtySession session(options);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  // Permissions do not stop root; a directory that no longer exists stops everyone.
  if (geteuid() == 0) {
    fs::remove_all(session.directory());
  } else {
    chmod(session.directory().c_str(), 0555);
  }
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  ShownRun shown;
  shown.names[1] = "Kart 14";
  ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, 1));
  ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, 1));
  const std::vector<fs::path> journals = journalsIn(fs::path(state) / "korvelin");
  ASSERT_EQ(journals.size(), 1u);
  // The notice fits its row: a long path keeps its end.
  const std::string notice = session.rowTrimmed(2);
  EXPECT_EQ(notice.rfind("Journal: ", 0), 0u) << session.screenText();
  EXPECT_TRUE(notice.ends_with(journals[0].filename().string())) << notice;
  EXPECT_TRUE(notice == "Journal: " + journals[0].string() ||
              ("Journal: ..." + journals[0].string()).ends_with(notice.substr(12)))
      << notice;
  EXPECT_EQ(session.rowTrimmed(4).substr(0, 5), "  1  ") << session.screenText();
  session.sendSignal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
  chmod(session.directory().c_str(), 0755);

  EXPECT_EQ(korvelin({"--report", journals[0].string()}, state).out,
            shown.report(run::Units::kEnglish, 0));
  std::vector<fs::path> rescued;
  for (const auto& entry : fs::directory_iterator(fs::path(state) / "korvelin")) {
    if (entry.path().filename().string().rfind("korvelin-rescue-", 0) == 0)
      rescued.push_back(entry);
  }
  ASSERT_EQ(rescued.size(), 1u);
  EXPECT_NE(fileText(rescued[0]).find(figures::lapLineText(1, shown.lapTexts[1][0])),
            std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(state);
}


// A run started with one named car, which then completes one lap.
void runOneLap(PtySession& session, ShownRun& shown, int car, const std::string& name) {
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{car, name}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  shown.names[car] = name;
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, car));
}

// An identifier that a spreadsheet would take for a formula reaches the CSV as text.
TEST(CsvE2e, AFormulaInAnIdentifierIsWrittenAsText) {
  const std::string directory = freshDirectory();
  writeFile(fs::path(directory) / "heat1.txt",
            handJournal() + "10:05:00.00 name 1 \"=1+2\"\n10:05:01.00 name 6 \"@A1,-1\"\n");
  const CommandResult csv = korvelin({"--csv", "heat1.txt"}, directory);
  ASSERT_EQ(csv.status, 0) << csv.describe();
  EXPECT_NE(csv.out.find("\r\n1,\"'=1+2\",1,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\r\n6,\"'@A1,-1\",1,"), std::string::npos) << csv.out;
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// Nothing the program writes ever takes a journal's place: not a tool's output, not through
// a link, not key 8 while the run goes on into that very journal.
TEST(JournalSafety, NoOutputEverReplacesAJournal) {
  const std::string directory = freshDirectory();
  const fs::path journal = fs::path(directory) / "heat1.txt";
  writeFile(journal, handJournal());
  fs::create_symlink("heat1.txt", fs::path(directory) / "latest.txt");
  // Journals as a person may leave them, each of which the reader takes as it is.
  const std::string noted = "# heat 1, the press at 10:01 taken out\n" + handJournal();
  const std::string indented = "\r\n\n  " + handJournal();
  writeFile(fs::path(directory) / "noted.txt", noted);
  writeFile(fs::path(directory) / "indented.txt", indented);
  for (const char* name : {"noted.txt", "indented.txt"}) {
    const CommandResult read = korvelin({"--report", name}, directory);
    EXPECT_EQ(read.status, 0) << read.describe();
  }
  for (const char* mode : {"--report", "--csv"}) {
    for (const char* output : {"heat1.txt", "latest.txt", "noted.txt", "indented.txt"}) {
      const CommandResult result = korvelin({mode, journal.string(), "-o", output}, directory);
      EXPECT_EQ(result.status, 1) << result.describe();
      EXPECT_EQ(result.err, std::string("korvelin: ") + output +
                                ": A run journal is never replaced\n");
    }
  }
  EXPECT_EQ(fileText(journal), handJournal());
  EXPECT_EQ(fileText(fs::path(directory) / "noted.txt"), noted);
  EXPECT_EQ(fileText(fs::path(directory) / "indented.txt"), indented);
  EXPECT_TRUE(fs::is_symlink(fs::path(directory) / "latest.txt"));
  // A name from the command line is UTF-8 already and reaches the disk as given.
  EXPECT_EQ(korvelin({"--csv", journal.string(), "-o", "caf\xC3\xA9.csv"}, directory).status, 0);
  EXPECT_TRUE(fs::exists(fs::path(directory) / "caf\xC3\xA9.csv"));

  PtySession::Options options;
  options.directory = directory;
  PtySession session(options);
  ShownRun shown;
  ASSERT_NO_FATAL_FAILURE(runOneLap(session, shown, 1, "Kart 14"));
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  std::vector<fs::path> journals = journalsIn(directory);
  ASSERT_EQ(journals.size(), 1u);
  const std::string live = journals[0].filename().string();
  const std::string before = fileText(journals[0]);
  for (const std::string& name : {live, std::string("noted.txt")}) {
    session.send("8");
    ASSERT_TRUE(session.waitForRowContaining(10, "'name.suf'? ", kPatience))
        << session.screenText();
    session.send(name + "\r");
    ASSERT_TRUE(session.waitUntil(
        [&] {
          return session.screenText().find("A run journal is never replaced") != std::string::npos;
        },
        kPatience))
        << name << "\n" << session.screenText();
    session.send(" ");
    ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
        << session.screenText();
  }
  EXPECT_EQ(fileText(fs::path(directory) / "noted.txt"), noted);
  // The journal is whole and still the one written to: a kill now loses nothing.
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(fileText(journals[0]).rfind(before, 0), 0u);
  const CommandResult report = korvelin({"--report", live}, directory);
  EXPECT_EQ(report.out, shown.report(run::Units::kEnglish, 0)) << report.describe();
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// The longest races the command line takes, timed and killed: every tool reads their journals
// back, and --resume goes on with them.
struct RaceEdge {
  const char* race;     // --race
  const char* session;  // the end of the journal's set-up line
};

class LongestRace : public ::testing::TestWithParam<RaceEdge> {};

TEST_P(LongestRace, IsReadBackByEveryTool) {
  const std::string directory = freshDirectory();
  PtySession::Options options;
  options.directory = directory;
  options.arguments = {"--race", GetParam().race};
  ShownRun shown;
  {
    PtySession session(options);
    ASSERT_NO_FATAL_FAILURE(runOneLap(session, shown, 1, "Kart 14"));
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  const std::vector<fs::path> journals = journalsIn(directory);
  ASSERT_EQ(journals.size(), 1u);
  const std::string text = fileText(journals[0]);
  const std::string setUp = splitLines(text).at(1);
  EXPECT_TRUE(setUp.ends_with(GetParam().session)) << setUp;
  const CommandResult report = korvelin({"--report", journals[0].string()}, directory);
  EXPECT_EQ(report.status, 0) << report.describe();
  EXPECT_EQ(report.out, shown.report(run::Units::kEnglish, 0)) << report.describe();
  const CommandResult csv = korvelin({"--csv", journals[0].string()}, directory);
  EXPECT_EQ(csv.status, 0) << csv.describe();
  EXPECT_NE(csv.out.find("\r\n1,Kart 14,1,"), std::string::npos) << csv.describe();
  const CommandResult results = korvelin({"--results", journals[0].string()}, directory);
  EXPECT_EQ(results.status, 0) << results.describe();
  EXPECT_NE(results.out.find("Kart 14"), std::string::npos);

  options.arguments = {"--resume"};
  PtySession session(options);
  ASSERT_TRUE(session.waitForRowContaining(25, "10Quit", kPatience)) << session.screenText();
  ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, 1));
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(korvelin({"--report", journals[0].string()}, directory).out,
            shown.report(run::Units::kEnglish, 0));
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Edges, LongestRace,
                         ::testing::Values(RaceEdge{"3h", " time 10800"},
                                           RaceEdge{"23h59min59s", " time 86399"},
                                           RaceEdge{"9999laps", " laps 9999"}),
                         [](const auto& info) { return std::to_string(info.index); });

// Started with options, the program asks no question about an interrupted run beside it: the
// options are for a new one.
TEST(StartUpE2e, OptionsStartANewProgramBesideAnInterruptedRun) {
  const std::string directory = freshDirectory();
  writeFile(fs::path(directory) / "korvelin-journal-20261223-100000.txt",
            handJournal().substr(0, handJournal().find("10:04:00.00 finish")));
  PtySession::Options options;
  options.directory = directory;
  options.arguments = {"--race", "20min"};
  PtySession session(options);
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, kPatience)) << session.screenText();
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  // Without options the same start asks.
  options.arguments = {};
  PtySession plain(options);
  EXPECT_TRUE(plain.waitForRowContaining(10, "Resume the interrupted run of", kPatience))
      << plain.screenText();
  plain.sendSignal(SIGKILL);
  ASSERT_TRUE(plain.waitForExit().has_value());
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// One program appends to a journal at a time: a second one started with --resume beside a
// running one refuses, named or not, and the tools still read the journal meanwhile.
TEST(JournalSafety, ASecondProgramNeverAppendsToARunningJournal) {
  const std::string directory = freshDirectory();
  PtySession::Options options;
  options.directory = directory;
  PtySession session(options);
  ShownRun shown;
  ASSERT_NO_FATAL_FAILURE(runOneLap(session, shown, 2, "Red 9"));
  const std::vector<fs::path> journals = journalsIn(directory);
  ASSERT_EQ(journals.size(), 1u);
  const std::string name = journals[0].filename().string();
  const std::string before = fileText(journals[0]);

  // A second program in a terminal of its own: it ends at once with the reason.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--resume"}, std::vector<std::string>{"--resume", name}}) {
    PtySession::Options second = options;
    second.arguments = arguments;
    PtySession other(second);
    const auto status = other.waitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << other.screenText();
    EXPECT_EQ(*status, 2);
    EXPECT_NE(other.received().find(name + ": another KORVELIN is timing this run"),
              std::string::npos)
        << other.received();
  }
  EXPECT_EQ(fileText(journals[0]), before);
  const CommandResult report = korvelin({"--report", name}, directory);
  EXPECT_EQ(report.status, 0) << report.describe();
  EXPECT_EQ(report.out, shown.report(run::Units::kEnglish, 0));
  // The running program goes on journaling.
  ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, 2));
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(korvelin({"--report", name}, directory).out, shown.report(run::Units::kEnglish, 0));
  // Once the program is gone the journal can be taken again.
  EXPECT_EQ(korvelin({"--csv", name}, directory).status, 0);
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// Started without options beside the journal of a run that was still going (car 1's third
// lap split after the outage had begun), the program asks first: N leaves the journal as it
// was and asks the units question, Y goes on with the run.
TEST(StartUpE2e, OffersTheInterruptedRunFirst) {
  const std::string directory = freshDirectory();
  const fs::path journal = fs::path(directory) / "korvelin-journal-20261223-100000.txt";
  std::string text = handJournal();
  text = "korvelin-journal 2" + text.substr(text.find('\n'), text.find("10:04:00.00 finish") -
                                                               text.find('\n'));
  text.insert(text.find("\n10:00:00.00 start"), " practice");  // version 2's session
  text += "10:03:40.00 split 1 36210\n";
  writeFile(journal, text);
  PtySession::Options options;
  options.directory = directory;
  const std::string question =
      "  Resume the interrupted run of 23.12.2026 10:00:00 (4 laps) (Y/N)?";
  {
    PtySession session(options);
    ASSERT_TRUE(session.waitForRow(10, question, kPatience)) << session.screenText();
    EXPECT_EQ(session.rowTrimmed(9), "") << "a journal in the working directory needs no place";
    session.send("n\r");
    ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, kPatience)) << session.screenText();
    EXPECT_EQ(fileText(journal), text);
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  EXPECT_EQ(fileText(journal), text) << "N leaves the journal as it was";
  {
    PtySession session(options);
    ASSERT_TRUE(session.waitForRow(10, question, kPatience)) << session.screenText();
    session.send("y\r");
    // The timing screen with car 1's four laps, the last two the halves of the split one.
    ASSERT_TRUE(session.waitForRowContaining(3, "Kart 14", kPatience)) << session.screenText();
    ASSERT_TRUE(session.waitUntil([&] { return session.rowText(7).substr(0, 3) == "  4"; },
                                  kPatience))
        << session.screenText();
    EXPECT_EQ(session.rowText(6).substr(5, 9), session.rowText(7).substr(5, 9));
    session.sendKey("F10");
    ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
        << session.screenText();
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  const std::string after = fileText(journal);
  EXPECT_EQ(after.rfind(text, 0), 0u) << "the journal goes on in the same file";
  EXPECT_NE(after.find(" resumed\n", text.size()), std::string::npos) << after;
  EXPECT_NE(after.find(" finish ", text.size()), std::string::npos) << after;
  EXPECT_EQ(journalsIn(directory).size(), 1u);
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// An interrupted run whose journal is in the state directory, perhaps of an earlier day: the
// question is the same, and the line above it says where the journal is.
TEST(StartUpE2e, TheQuestionNamesAJournalInTheStateDirectory) {
  const std::string directory = freshDirectory();
  const std::string state = freshDirectory();
  fs::create_directories(fs::path(state) / "korvelin");
  const fs::path journal = fs::path(state) / "korvelin" / "korvelin-journal-20261223-100000.txt";
  std::string text = handJournal();
  text = text.substr(0, text.find("10:04:00.00 finish"));
  writeFile(journal, text);
  PtySession::Options options;
  options.directory = directory;
  options.environment = {{"XDG_STATE_HOME", state}};
  PtySession session(options);
  ASSERT_TRUE(session.waitForRowContaining(10, "  Resume the interrupted run of 23.12.2026 10:00:00 (",
                                           kPatience))
      << session.screenText();
  EXPECT_TRUE(session.rowTrimmed(10).ends_with(" laps) (Y/N)?")) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(9), "  The journal is in " + state + "/korvelin")
      << session.screenText();
  session.send("y\r");
  ASSERT_TRUE(session.waitForRowContaining(3, "Kart 14", kPatience)) << session.screenText();
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_NE(fileText(journal).find(" resumed\n", text.size()), std::string::npos)
      << "the run goes on in the state directory's journal";
  if (!::testing::Test::HasFailure()) fs::remove_all(directory), fs::remove_all(state);
}

TEST(JournalSafety, ResumeNamesANewestJournalItCannotTakeInsteadOfAnOlderOne) {
  const std::string directory = freshDirectory();
  const fs::path older = fs::path(directory) / "korvelin-journal-20261223-100000.txt";
  const fs::path newest = fs::path(directory) / "korvelin-journal-20261223-110000.txt";
  writeFile(older, handJournal().substr(0, handJournal().find("10:04:00.00 finish")));
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string says;
  };
  const Case cases[] = {
      {"empty", [&] { writeFile(newest, ""); },
       ":1: this is not a korvelin journal (it is empty)"},
      {"a bad line", [&] { writeFile(newest, handJournal() + "garbage\n"); }, ":13: cannot be read"},
      {"a folder", [&] { fs::create_directory(newest); }, ": is not a regular file"},
      {"a FIFO", [&] { ::mkfifo(newest.c_str(), 0600); }, ": is not a regular file"},
  };
  for (const Case& c : cases) {
    fs::remove_all(newest);
    c.make();
    const CommandResult result = korvelin({"timeout", "10", KORVELIN_BINARY, "--resume"}, directory, true);
    EXPECT_EQ(result.status, 2) << c.what << result.describe();
    EXPECT_EQ(result.err.rfind("korvelin: " + newest.filename().string() + c.says, 0), 0u)
        << c.what << ": " << result.err;
    EXPECT_NE(result.err.find("(korvelin --resume JOURNAL)"), std::string::npos) << result.err;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// Files that are no journal are refused at once, whatever they would give: endless bytes, a
// pipe nobody writes to, memory that cannot be read.
TEST(JournalSafety, InputThatIsNoJournalFileIsRefusedAtOnce) {
  const std::string directory = freshDirectory();
  ::mkfifo((fs::path(directory) / "fifo").c_str(), 0600);
  fs::create_symlink("/dev/urandom", fs::path(directory) / "random.txt");
  struct Case {
    std::string journal;
    std::string says;
  };
  const std::string notAFile = "is not a regular file (a folder, a pipe or a device is no journal)";
  for (const Case& c : {Case{"/dev/zero", notAFile}, Case{"fifo", notAFile},
                        Case{"random.txt", notAFile}, Case{".", notAFile},
                        Case{"/proc/self/mem", "cannot be read: Device I/O error"}}) {
    for (const char* mode : {"--report", "--csv"}) {
      const CommandResult result =
          korvelin({"timeout", "10", KORVELIN_BINARY, mode, c.journal}, directory, true);
      EXPECT_EQ(result.status, 2) << result.describe();
      EXPECT_EQ(result.err, "korvelin: " + c.journal + ": " + c.says + "\n") << result.describe();
    }
    const CommandResult resume =
        korvelin({"timeout", "10", KORVELIN_BINARY, "--resume", c.journal}, directory, true);
    EXPECT_EQ(resume.status, 2) << resume.describe();
  }
  // A journal far larger than any day's is refused, not read into memory.
  {
    std::ofstream big(fs::path(directory) / "big.txt", std::ios::binary);
    big << handJournal();
    big.seekp(65 << 20);
    big << "\n";
  }
  const CommandResult big = korvelin({"--report", "big.txt"}, directory);
  EXPECT_EQ(big.status, 2);
  EXPECT_EQ(big.err, "korvelin: big.txt: is larger than 64 MiB, far more than a journal, and was "
                     "not read\n");
  if (!::testing::Test::HasFailure()) fs::remove_all(directory);
}

// A resume of a journal on a medium that has become read-only (here the working directory
// bind-mounted read-only in a mount namespace of the program's own; skipped where no file
// system may be mounted): the run goes on in a continuation in the state directory, row 2
// says where, the tools read it as the run, and the next start offers it, not the old one.
TEST(JournalSafety, AResumeThatCannotAppendGoesOnInTheStateDirectory) {
  const std::string directory = freshDirectory();
  const std::string state = freshDirectory();
  const CommandResult probe = runCommand(
      {"unshare", "--mount", "--propagation", "private", "mount", "--bind", directory, directory});
  if (probe.status != 0) GTEST_SKIP() << "no mount namespace here: " << probe.describe();
  PtySession::Options options;
  options.directory = directory;
  options.environment = {{"XDG_STATE_HOME", state}};
  ShownRun shown;
  {
    PtySession session(options);
    ASSERT_NO_FATAL_FAILURE(runOneLap(session, shown, 1, "Kart 14"));
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  const std::vector<fs::path> journals = journalsIn(directory);
  ASSERT_EQ(journals.size(), 1u);
  const std::string before = fileText(journals[0]);
  const fs::path continuation = fs::path(state) / "korvelin" / journals[0].filename();
  {
    PtySession::Options readOnly = options;
    readOnly.command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "sh", "-c",
                        "mount --bind \"$PWD\" \"$PWD\" && mount -o remount,bind,ro \"$PWD\" && "
                        "cd \"$PWD\" && exec \"$0\" --resume",
                        KORVELIN_BINARY};
    PtySession session(readOnly);
    ASSERT_TRUE(session.waitForRowContaining(25, "10Quit", kPatience)) << session.screenText();
    ASSERT_TRUE(session.waitForRowContaining(2, "Journal continued in ", kPatience))
        << session.screenText();
    const std::string notice = session.rowTrimmed(2);
    EXPECT_TRUE(notice == "Journal continued in " + continuation.string() ||
                ("Journal continued in ..." + continuation.string()).ends_with(notice.substr(24)))
        << notice;
    for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(pressAndWatch(session, shown, 1));
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  EXPECT_EQ(fileText(journals[0]), before) << "the read-only journal stays as it was";
  ASSERT_TRUE(fs::exists(continuation)) << continuation;
  EXPECT_EQ(fileText(continuation).rfind(before, 0), 0u) << fileText(continuation);
  for (const char* tool : {"--report", "--csv"}) {
    const CommandResult read = korvelin({tool, continuation.string()}, directory);
    EXPECT_EQ(read.status, 0) << read.describe();
    if (std::string(tool) == "--report") {
      EXPECT_EQ(read.out, shown.report(run::Units::kEnglish, 0)) << read.describe();
    } else {
      EXPECT_EQ(splitLines(read.out).size(), 1u + 3u) << read.out;  // the header and 3 laps
    }
  }
  // A start without options in the working directory, writable again, offers the run of
  // three laps, which is the continuation's.
  {
    PtySession session(options);
    ASSERT_TRUE(session.waitForRowContaining(10, "(3 laps) (Y/N)?", kPatience))
        << session.screenText();
    session.send("y\r");
    ASSERT_TRUE(session.waitForRowContaining(25, "10Quit", kPatience)) << session.screenText();
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
  }
  EXPECT_EQ(fileText(journals[0]), before);
  EXPECT_NE(fileText(continuation).find(" resumed\n", before.size() + 80), std::string::npos)
      << fileText(continuation);
  if (!::testing::Test::HasFailure()) fs::remove_all(directory), fs::remove_all(state);
}

// A working directory that takes the journal's name but not its bytes: a full disk, here a
// small tmpfs filled up in a mount namespace of the program's own (skipped where no file
// system may be mounted).
TEST(JournalSafety, AFullWorkingDirectoryUsesTheStateDirectory) {
  const std::string directory = freshDirectory();
  const std::string state = freshDirectory();
  const std::string disk = directory + "/disk";
  fs::create_directory(disk);
  const CommandResult probe = runCommand(
      {"unshare", "--mount", "--propagation", "private", "mount", "-t", "tmpfs", "tmpfs", disk});
  if (probe.status != 0) {
    // No file system may be mounted here: a file size limit of nothing takes every name but
    // no byte, in the state directory too, so the journal is not made and no empty file is
    // left anywhere.
    PtySession::Options limited;
    limited.directory = directory;
    limited.environment = {{"XDG_STATE_HOME", state}};
    limited.command = {"/bin/sh", "-c", "ulimit -f 0 && exec \"$0\"", KORVELIN_BINARY};
    PtySession session(limited);
    ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
    ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
    ASSERT_NO_FATAL_FAILURE(startRun(session));
    EXPECT_TRUE(session.waitForRowContaining(2, "Journal not created: Disk full", kPatience))
        << session.screenText();
    EXPECT_TRUE(journalsIn(directory).empty());
    EXPECT_TRUE(journalsIn(fs::path(state) / "korvelin").empty());
    session.sendSignal(SIGKILL);
    ASSERT_TRUE(session.waitForExit().has_value());
    if (!::testing::Test::HasFailure()) fs::remove_all(directory), fs::remove_all(state);
    return;
  }
  PtySession::Options options;
  options.directory = directory;
  options.environment = {{"XDG_STATE_HOME", state}};
  options.command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "sh", "-c",
                     "mount -t tmpfs -o size=64k tmpfs disk && cd disk && "
                     "head -c 1048576 /dev/zero > filler 2>/dev/null; exec \"$0\"",
                     KORVELIN_BINARY};
  PtySession session(options);
  ShownRun shown;
  ASSERT_NO_FATAL_FAILURE(runOneLap(session, shown, 1, "Kart 14"));
  const std::vector<fs::path> journals = journalsIn(fs::path(state) / "korvelin");
  ASSERT_EQ(journals.size(), 1u) << session.screenText();
  EXPECT_EQ(session.rowTrimmed(2).rfind("Journal: ", 0), 0u) << session.screenText();
  EXPECT_TRUE(session.rowTrimmed(2).ends_with(journals[0].filename().string()))
      << session.screenText();
  // The full directory keeps no empty journal: only the filler is there.
  const CommandResult listed = runCommand({"ls", "-A", "/proc/" + std::to_string(session.pid()) +
                                                          "/cwd/"});
  EXPECT_EQ(listed.out, "filler\n") << listed.describe();
  session.sendSignal(SIGKILL);
  ASSERT_TRUE(session.waitForExit().has_value());
  EXPECT_EQ(korvelin({"--report", journals[0].string()}, state).out, shown.report(run::Units::kEnglish, 0));
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(directory);
    fs::remove_all(state);
  }
}

}  // namespace
}  // namespace korvelin::e2e
