#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "frame/main_screens.hpp"
#include "report/report.hpp"
#include "report/write_report.hpp"
#include "support/report_fixtures.hpp"
#include "support/scripted_terminal.hpp"

namespace korvelin::report {
namespace {

// A scripted terminal that keeps the text of every screen it was shown.
class RecordingTerminal : public console::ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;

  void present(const console::Screen& screen, bool cursorVisible) override {
    ScriptedTerminal::present(screen, cursorVisible);
    std::vector<std::string> rows;
    for (int row = 1; row <= console::Screen::kRows; ++row) rows.push_back(screen.rowText(row));
    frames.push_back(std::move(rows));
  }

  std::vector<std::vector<std::string>> frames;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string padded(std::string_view text) {
  std::string row(text);
  row.resize(console::Screen::kColumns, ' ');
  return row;
}

class WriteReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvelin-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::vector<float> laps;
    for (int lap = 1; lap <= 250; ++lap) laps.push_back(60.0f + static_cast<float>(lap % 7));
    run_.name(1, "Kart 14").laps(1, laps);
    run_.name(6, "Blue 7").laps(6, {75.0390625f, 69.87890625f});
    expected_ = reportText(run_.finished());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Main-menu key 8 as the shell runs it: the menu on screen, then writeReport.
  void save() {
    frame::drawHeader(console_);
    frame::drawMainMenu(console_);
    std::string name;
    writeReport(console_, system::systemFileSystem(), run_.finished(), &name);
  }

  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  // The screen is back at the main menu and nothing of the prompt or a message is left.
  void expectMainMenu() {
    const console::Screen& screen = console_.screen();
    EXPECT_EQ(screen.rowText(1), padded(frame::headerText()));
    EXPECT_EQ(screen.rowText(10), padded(""));
    EXPECT_EQ(screen.rowText(11), padded(""));
    EXPECT_EQ(screen.rowText(13), padded("  PRESS KEY TO SELECT"));
    EXPECT_EQ(screen.rowText(21),
              padded("  (8)  SAVE DATA TO FILE                  (R)  REGISTERING"));
  }

  std::filesystem::path dir_;
  testing::RunBuilder run_;
  std::string expected_;
  console::ScriptedClock clock_;
  RecordingTerminal terminal_{clock_};
  console::Console console_{terminal_, clock_};
};

TEST_F(WriteReportTest, WritesTheReportAndRedrawsTheMenuWithoutAMessage) {
  const std::string name = path("race.txt");
  terminal_.at(1).line(name);
  save();
  EXPECT_EQ(readFile(name), expected_);
  EXPECT_EQ(terminal_.remaining(), 0u);
  expectMainMenu();
  // The prompt stood on row 10 over the menu, which stayed on screen while the name was typed.
  ASSERT_FALSE(terminal_.frames.empty());
  const std::vector<std::string>& prompt = terminal_.frames.front();
  EXPECT_EQ(prompt[9], padded("  TYPE IN THE COMPLETE FILE NAME, 'name.suf'? "));
  EXPECT_EQ(prompt[12], padded("  PRESS KEY TO SELECT"));
}

TEST_F(WriteReportTest, ReplacesALongerFileAndSavesTheSameRunTwiceAlike) {
  const std::string first = path("first.txt");
  const std::string second = path("second.txt");
  std::ofstream(first, std::ios::binary) << std::string(expected_.size() * 3, 'x');
  terminal_.at(1).line(first).at(2).line(second);
  save();
  save();
  EXPECT_EQ(readFile(first), expected_);
  EXPECT_EQ(readFile(second), expected_);
}

struct FailureCase {
  const char* what;
  std::string name;
  const char* message;
};

TEST_F(WriteReportTest, FailedSaveShowsItsMessageAndKeepsEveryLap) {
  std::filesystem::create_directory(dir_ / "folder");
  ::mkfifo(path("pipe").c_str(), 0600);
  const FailureCase cases[] = {
      {"empty name", "", "Bad file name or number"},
      {"blanks only", "\"   \"", "Bad file name or number"},
      {"missing directory", path("gone/r.txt"), "Path not found"},
      {"a file where a directory should be", path("folder2/r.txt"), "Path not found"},
      {"a directory's name", path("folder"), "Path/File access error"},
      {"full disk", "/dev/full", "Disk full"},
      {"a pipe that nobody reads", path("pipe"), "Device unavailable"},
  };
  std::ofstream(path("folder2"), std::ios::binary) << "plain file";
  const std::string good = path("good.txt");

  double t = 0;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_.frames.clear();
    const double keyTime = t + 2;
    terminal_.at(t + 1).line(c.name).at(keyTime).type("x").at(t + 3).line(good);
    t += 3;

    save();
    // The message stands below the name, "Press any key to continue" below it, and the
    // screen stays so until a key is pressed.
    ASSERT_FALSE(terminal_.frames.empty());
    const std::vector<std::string>& shown = terminal_.frames.back();
    int row = 10;
    while (row < 24 && shown[row - 1].rfind(c.message, 0) != 0) ++row;
    EXPECT_EQ(shown[row - 1], padded(c.message));
    EXPECT_EQ(shown[row], padded("Press any key to continue"));
    EXPECT_EQ(shown[0], padded(frame::headerText()));
    EXPECT_EQ(clock_.now(), keyTime);  // it waited for the key, and only for the key
    EXPECT_FALSE(std::filesystem::exists(good));
    expectMainMenu();

    save();
    EXPECT_EQ(terminal_.remaining(), 0u);
    EXPECT_TRUE(readFile(good) == expected_);  // every lap of the run, 250 of them for car 1
    expectMainMenu();
    std::filesystem::remove(good);
  }
}

TEST_F(WriteReportTest, SaveThatRunsOutOfRoomKeepsTheOldReportAndEveryLap) {
  // A file size limit stops the writes part of the way, as a disk that fills up does. The
  // report saved before stays byte for byte, and a save once there is room writes every lap.
  const std::string name = path("race.txt");
  const std::string earlier = expected_.substr(0, 700) + "an earlier report\r\n";
  std::ofstream(name, std::ios::binary) << earlier;
  const int status = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit limit{1000, 1000};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
      terminal_.at(1).line(name).at(2).type(" ");
      save();
      const std::vector<std::string>& shown = terminal_.frames.back();
      const bool told = std::find(shown.begin(), shown.end(), padded("Disk full")) != shown.end();
      ::_exit(told ? 0 : 1);
    }
    int result = 0;
    ::waitpid(pid, &result, 0);
    return WIFEXITED(result) ? WEXITSTATUS(result) : 100;
  }();
  EXPECT_EQ(status, 0) << "the child did not show \"Disk full\"";
  EXPECT_EQ(readFile(name), earlier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);

  terminal_.at(1).line(name);
  save();
  EXPECT_EQ(readFile(name), expected_);
  expectMainMenu();
}

TEST_F(WriteReportTest, TypedNameReachesTheFileSystemAsUtf8) {
  // The keyboard types code page 437: 0x82 is e with an acute accent.
  terminal_.at(1).line(dir_.string() + "/\x82t\x82.txt");
  save();
  EXPECT_EQ(readFile(dir_ / "\xc3\xa9t\xc3\xa9.txt"), expected_);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WriteReportTest, NameThatIsASymbolicLinkSavesToItsTarget) {
  std::filesystem::create_directory(dir_ / "season");
  std::ofstream(dir_ / "season" / "round1.txt", std::ios::binary) << "old";
  std::filesystem::create_symlink("season/round1.txt", dir_ / "latest.txt");
  terminal_.at(1).line(path("latest.txt"));
  save();
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "latest.txt"));
  EXPECT_EQ(readFile(dir_ / "season" / "round1.txt"), expected_);
  expectMainMenu();
}

}  // namespace
}  // namespace korvelin::report
