// Two classes in one run through the real program: an event file's entries put a Pro and an
// Am class on track, the operator times a two-minute race, and the results sheet gives each
// car its place overall and in its class, and each class its winner, before and after race
// control's penalty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "support/pty_session.hpp"
#include "support/stepped_clock.hpp"

namespace korvelin::e2e {
namespace {

constexpr const char* kEvent = R"(title = "Club sprint"
session = "2min"
units = "metric"
track_length = 0.8

[[entry]]
car = 1
team = "Red Rockets"
class = "Pro"
drivers = ["Ann"]

[[entry]]
car = 2
team = "Blue Bees"
class = "Am"
drivers = ["Ben"]

[[entry]]
car = 3
team = "Green Geese"
class = "Pro"
drivers = ["Cat"]

[[entry]]
car = 4
team = "Grey Goats"
class = "Am"
drivers = ["Dan"]
)";

std::filesystem::path journalIn(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0) return entry.path();
  }
  return {};
}

// The journal's lines so far: one more for each car key handled, so that the next key is sent
// only once the clock has timed the one before.
int journalLines(const std::string& directory) {
  const std::filesystem::path path = journalIn(directory);
  if (path.empty()) return 0;
  std::ifstream in(path);
  return static_cast<int>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

CommandResult korvelin(const std::vector<std::string>& arguments, const std::string& directory) {
  std::vector<std::string> argv = {KORVELIN_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runCommand(argv, directory);
}

// The standings row of car in the sheet's HTML, from its tr to its /tr.
std::string rowOf(const std::string& sheet, int car) {
  const std::string lead = "<tr class=\"car\" data-car=\"" + std::to_string(car) + "\"";
  const std::size_t at = sheet.find(lead);
  if (at == std::string::npos) return "";
  return sheet.substr(at, sheet.find("</tr>", at) - at);
}

std::string cellOf(const std::string& row, const std::string& field) {
  const std::string lead = "<td data-field=\"" + field + "\">";
  const std::size_t at = row.find(lead);
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + lead.size();
  return row.substr(from, row.find("</td>", from) - from);
}

// The event file, in a temporary file of the test's own that goes with it, pass or fail.
struct EventFile {
  EventFile() {
    std::ofstream out(path);
    out << kEvent;
  }
  ~EventFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  EventFile(const EventFile&) = delete;
  EventFile& operator=(const EventFile&) = delete;

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("korvelin-classes-" + std::to_string(::getpid()) + ".toml"))
                               .string();
};

TEST(ClassesE2e, AnEventFilesTwoClassesGiveEachCarItsPlaceInClassOnTheSheet) {
  SteppedClock clock;
  PtySession::Options options;
  options.environment = clock.environment();
  const EventFile event;
  options.arguments = {"--event", event.path};
  PtySession session(options);
  // The event file answers the units question: the main menu comes first.
  ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));

  // Car 2 (Am) is faster than car 3 (Pro) on the line: the classes interleave as 1 2 3 4.
  struct Step {
    int seconds;
    const char* key;
  };
  const Step steps[] = {{0, "F1"},   {0, "F2"},   {0, "F3"},   {0, "F4"},
                        {50, "F1"},  {52, "F2"},  {55, "F3"},  {57, "F4"},
                        {100, "F1"}, {104, "F2"}, {110, "F3"}, {114, "F4"},
                        {125, "F1"}, {127, "F2"}, {130, "F3"}, {150, "F4"}};
  session.sendKey("F9");
  ASSERT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("9Initiz") == std::string::npos; }, kPatience))
      << session.screenText();
  int lines = journalLines(session.directory());
  for (const Step& step : steps) {
    clock.set(step.seconds);
    session.sendKey(step.key);
    ++lines;
    ASSERT_TRUE(
        session.waitUntil([&] { return journalLines(session.directory()) == lines; }, kPatience))
        << step.seconds << " " << step.key << "\n"
        << session.screenText();
  }
  clock.set(160);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();

  const std::string journal = journalIn(session.directory()).string();
  ASSERT_FALSE(journal.empty());
  const CommandResult results = korvelin({"--results", journal}, session.directory());
  ASSERT_EQ(results.status, 0) << results.describe();
  const std::string& sheet = results.out;
  struct Expected {
    int car;
    const char* position;
    const char* team;
    const char* classPlace;
  };
  for (const Expected& e :
       {Expected{1, "1", "Red Rockets", "1 in Pro"}, Expected{2, "2", "Blue Bees", "1 in Am"},
        Expected{3, "3", "Green Geese", "2 in Pro"}, Expected{4, "4", "Grey Goats", "2 in Am"}}) {
    const std::string row = rowOf(sheet, e.car);
    EXPECT_EQ(cellOf(row, "position"), e.position) << row;
    EXPECT_EQ(cellOf(row, "identifier"), e.team) << row;
    EXPECT_EQ(cellOf(row, "class"), e.classPlace) << row;
  }
  EXPECT_NE(sheet.find("<td data-field=\"class\">Pro</td><td data-field=\"cars\">2</td>"
                       "<td data-field=\"winner\">1 Red Rockets</td>"),
            std::string::npos);
  EXPECT_NE(sheet.find("<td data-field=\"class\">Am</td><td data-field=\"cars\">2</td>"
                       "<td data-field=\"winner\">2 Blue Bees</td>"),
            std::string::npos);
  // The run's own winner and flag stay as they were.
  EXPECT_NE(sheet.find("\"flag\":\"ended\""), std::string::npos);
  EXPECT_NE(sheet.find("\"winner\":1,\"classes\":[{\"name\":\"Pro\",\"cars\":2,\"winner\":1},"
                       "{\"name\":\"Am\",\"cars\":2,\"winner\":2}]"),
            std::string::npos);

  // Race control adds 10 s to car 1: 2:05 + 10 s is behind car 3's 2:10, and Pro is car 3's.
  const CommandResult penalty =
      korvelin({"--penalty", journal, "1", "+10", "Track limits"}, session.directory());
  ASSERT_EQ(penalty.status, 0) << penalty.describe();
  const CommandResult after = korvelin({"--results", journal}, session.directory());
  ASSERT_EQ(after.status, 0) << after.describe();
  EXPECT_EQ(cellOf(rowOf(after.out, 1), "position"), "3");
  EXPECT_EQ(cellOf(rowOf(after.out, 1), "class"), "2 in Pro");
  EXPECT_EQ(cellOf(rowOf(after.out, 3), "class"), "1 in Pro");
  EXPECT_EQ(cellOf(rowOf(after.out, 2), "class"), "1 in Am");
  EXPECT_NE(after.out.find("<td data-field=\"winner\">3 Green Geese</td>"), std::string::npos);

}

}  // namespace
}  // namespace korvelin::e2e
