// korvelin.exe, the Windows build, under wine64 in the same pseudo-terminal harness as the
// Unix program: wine's console turns the terminal's key sequences into console key events and
// draws the program's console cells on the terminal. The time of day is faked and stepped by
// the test; the Windows program's report must be the bytes the Unix program writes for the
// same run.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/command.hpp"
#include "e2e/session_steps.hpp"
#include "support/stepped_clock.hpp"
#include "frame/main_screens.hpp"
#include "report/report.hpp"
#include "support/expected_main_menu.hpp"
#include "support/live_process.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunningLap = " #:%#.000";

std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PtySession::Options windowsProgram(
    std::vector<std::pair<std::string, std::string>> environment = {}) {
  PtySession::Options options;
  options.command = {KORVELIN_WINE_RUN, KORVELIN_WINDOWS_EXE};
  options.environment = std::move(environment);
  options.environment.emplace_back("WINEDEBUG", "-all");
  return options;
}

PtySession::Options unixProgram(std::vector<std::pair<std::string, std::string>> environment) {
  PtySession::Options options;
  options.environment = std::move(environment);
  return options;
}

// Once the program has ended, the terminal shows the console's own screen buffer again, as the
// program found it: wine's console draws the active buffer on the terminal, and its own held
// nothing yet, so every row is blank and the cursor stands at its start, where the shell's
// next output goes.
void expectConsoleGivenBack(const PtySession& session) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session.rowText(row), std::string(80, ' ')) << row << "\n" << session.screenText();
  }
  EXPECT_EQ(session.cursorRow(), 1);
  EXPECT_EQ(session.cursorColumn(), 1);
}

// Esc and Y at the quit question, the program's own way out; its exit status, or nothing when
// the question never came (a failure of the test) or the program did not end in exitSeconds.
std::optional<int> quitThroughTheQuestion(PtySession& session, double exitSeconds = kPatience) {
  session.sendKey("Esc");
  if (!session.waitForRowContaining(11, "Really want to quit (Y/N)?", kPatience)) {
    ADD_FAILURE() << "no quit question\n" << session.screenText();
    return std::nullopt;
  }
  session.send("y\r");
  return session.waitForExit(exitSeconds);
}

// Every test of this file needs the wine prefix, whose first start takes some seconds: made
// once, by a start of korvelin.exe without a console, which must refuse to run.
class WindowsExe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const CommandResult refused = runCommand({KORVELIN_WINE_RUN, KORVELIN_WINDOWS_EXE});
    noConsole_ = refused;
  }
  static inline CommandResult noConsole_;
};

TEST_F(WindowsExe, WithoutAConsoleItSaysSoAndEndsWith255) {
  EXPECT_EQ(noConsole_.status, 255) << noConsole_.describe();
  EXPECT_NE(noConsole_.err.find("korvelin: standard input and output must be a terminal"),
            std::string::npos)
      << noConsole_.describe();
}

TEST_F(WindowsExe, MainMenuColoursLegendAndQuitWithStatus0) {
  PtySession session(windowsProgram());
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, 60)) << session.screenText();
  session.send("i\r");
  ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
  EXPECT_EQ(session.rowText(1), padded(frame::headerText()));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(session.rowText(13 + i), padded(expected::kMainMenuRows[i])) << 13 + i;
  }
  // Bright white on black.
  const CellView c = session.cell(13, 3);
  EXPECT_EQ(c.text, "P");
  EXPECT_TRUE(c.foreground == 15 || (c.foreground == 7 && c.bold)) << c.foreground;
  EXPECT_TRUE(c.background == 0 || c.background == -1) << c.background;

  // The timing screen's legend: the label fields black on light grey, F9's label "Initiz".
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  EXPECT_EQ(session.rowText(3).substr(0, 13), " Lap Kart 14 ");
  EXPECT_EQ(session.rowText(25).substr(64, 8), "9Initiz ");
  const CellView label = session.cell(25, 66);
  EXPECT_EQ(label.text, "I");
  EXPECT_EQ(label.foreground, 0);
  EXPECT_EQ(label.background, 7);
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();

  EXPECT_EQ(quitThroughTheQuestion(session), 0);
  expectConsoleGivenBack(session);
}

// The same short run on either program: cars 1 to 3 each start a lap and end it some whole
// seconds later on F1 to F3 (also with Shift, Ctrl and Alt), F10 ends timing, and key 8 saves the
// report as run.txt. Returns the report's bytes.
std::string shortRunReport(PtySession& session, SteppedClock& clock) {
  clock.set(0);
  reachMainMenu(session, "m");
  if (::testing::Test::HasFatalFailure()) return {};
  enterTimingScreen(session, {{1, "Kart 14"}, {2, "Blue 7"}, {3, "Green"}});
  if (::testing::Test::HasFatalFailure()) return {};
  // F9 is handled once its label has left the legend; the elapsed time is due once the clock
  // has passed the next whole second.
  session.sendKey("F9");
  EXPECT_TRUE(session.waitUntil(
      [&] { return session.rowText(25).find("Initiz") == std::string::npos; }, kPatience))
      << session.screenText();
  clock.set(2);
  EXPECT_TRUE(session.waitForRowContaining(24, "0:02", kPatience)) << session.screenText();

  struct Press {
    int at;           // seconds after 10:00:00
    int car;          // 1 to 3
    const char* key;  // the car's function key, alone or with a shift key, which counts the same
  };
  // Each car's first press starts its first lap, every later one ends a lap.
  const Press presses[] = {{3, 1, "F1"},      {4, 2, "F2"},        {6, 3, "F3"},
                           {15, 1, "F1"},     {16, 1, "Shift+F1"}, {20, 2, "Ctrl+F2"},
                           {22, 3, "Alt+F3"}, {84, 2, "F2"}};
  int laps[4] = {0, 0, 0, 0};
  bool running[4] = {false, false, false, false};
  for (const Press& press : presses) {
    clock.set(press.at);
    const int column = press.car == 1 ? 6 : press.car == 2 ? 23 : 41;
    session.sendKey(press.key);
    if (running[press.car]) ++laps[press.car];
    running[press.car] = true;
    // Shown once handled: the first press shows the car's running lap, a later one the
    // number of the lap it ended.
    const int lap = laps[press.car];
    EXPECT_TRUE(session.waitUntil(
        [&] {
          if (lap == 0) return matches(lapTextAt(session, 4, column), kRunningLap);
          return session.rowText(3 + lap).substr(static_cast<std::size_t>(column - 6), 3) ==
                 "  " + std::to_string(lap);
        },
        kPatience))
        << "car " << press.car << " at " << press.at << "\n"
        << session.screenText();
  }
  clock.set(90);
  session.sendKey("F10");
  EXPECT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.send("8");
  EXPECT_TRUE(
      session.waitForRowContaining(10, std::string(report::kFileNamePrompt) + "? ", kPatience))
      << session.screenText();
  session.send("run.txt\r");
  EXPECT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(quitThroughTheQuestion(session), 0);
  return fileText(session.directory() + "/run.txt");
}

TEST_F(WindowsExe, ShortRunWritesTheReportTheUnixProgramWrites) {
  SteppedClock clock;
  std::string unixReport;
  {
    PtySession session(unixProgram(clock.environment(false)));
    unixReport = shortRunReport(session, clock);
  }
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(unixReport.find(" 0:12.000"), std::string::npos) << unixReport;
  ASSERT_NE(unixReport.find(" 1:04.000"), std::string::npos) << unixReport;

  // korvelin.exe's laps are the real times between the presses: its report must be the bytes
  // the Linux program writes for the same run, read from korvelin.exe's journal.
  std::string windowsReport;
  char folder[] = "/tmp/korvelin-wine-run-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string directory = folder;
  std::shared_ptr<void> cleanup(nullptr, [&](void*) {
    std::error_code ignored;
    if (!HasFailure()) fs::remove_all(directory, ignored);
  });
  {
    PtySession::Options options = windowsProgram(clock.environment(true));
    options.directory = directory;
    PtySession session(options);
    windowsReport = shortRunReport(session, clock);
  }
  ASSERT_FALSE(HasFatalFailure());
  std::string journal;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("korvelin-journal-", 0) == 0)
      journal = entry.path().string();
  }
  ASSERT_FALSE(journal.empty()) << directory;
  const CommandResult fromJournal = runCommand({KORVELIN_BINARY, "--report", journal});
  ASSERT_EQ(fromJournal.status, 0) << fromJournal.describe();
  EXPECT_EQ(windowsReport, fromJournal.out);
  // The same laps as the Linux program's: every one shown, each of its car's.
  EXPECT_EQ(std::count(windowsReport.begin(), windowsReport.end(), '\n'),
            std::count(unixReport.begin(), unixReport.end(), '\n'))
      << windowsReport << "\n-- the Linux program's --\n"
      << unixReport;
}

// A typed name with a character beyond ASCII reaches the disk as that character: the key
// event's UTF-16 character becomes code page 437 in the program, UTF-8 for files.hpp and UTF-16
// for CreateFileW again, which wine stores in UTF-8 on the Linux side.
TEST_F(WindowsExe, ReportNamesKeepTheirAccents) {
  PtySession session(windowsProgram());
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session, "m"));
  session.send("8");
  ASSERT_TRUE(
      session.waitForRowContaining(10, std::string(report::kFileNamePrompt) + "? ", kPatience))
      << session.screenText();
  session.send("R\xC3\xA9sum\xC3\xA9.txt\r");  // "Résumé.txt", as the terminal sends it
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_TRUE(fs::exists(fs::path(session.directory()) / "R\xC3\xA9sum\xC3\xA9.txt"))
      << session.screenText();
  EXPECT_EQ(quitThroughTheQuestion(session), 0);
  expectConsoleGivenBack(session);
}

// The command line is read as on Unix, and an argument with accents arrives as typed (from the
// runtime's UTF-16 arguments, not the ANSI code page's); the output is the same bytes, line ends
// included (binary, not text, standard streams).
TEST_F(WindowsExe, CommandLineAnswersAsTheUnixProgramDoes) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--bogus"},
        std::vector<std::string>{"--report", "R\xC3\xA9sum\xC3\xA9-journal.txt"}}) {
    std::vector<std::string> windows = {KORVELIN_WINE_RUN, KORVELIN_WINDOWS_EXE};
    std::vector<std::string> unix = {KORVELIN_BINARY};
    windows.insert(windows.end(), arguments.begin(), arguments.end());
    unix.insert(unix.end(), arguments.begin(), arguments.end());
    const CommandResult fromWindows = runCommand(windows);
    const CommandResult fromUnix = runCommand(unix);
    EXPECT_EQ(fromWindows.status, fromUnix.status) << fromWindows.describe();
    EXPECT_EQ(fromWindows.out, fromUnix.out) << fromWindows.describe();
    EXPECT_EQ(fromWindows.err, fromUnix.err) << fromWindows.describe();
  }
}

// korvelin.exe --live=0: korvelin-live.exe started beside it as a child, on the port row 2 gives.
// wine's sockets are the machine's, so this test's own client reads the page's JSON on
// loopback while the timer runs in the pseudo-terminal.
class WindowsLive : public WindowsExe {
 protected:
  // korvelin.exe with its live page on port.
  static PtySession::Options liveTimer(int port) {
    PtySession::Options options = windowsProgram();
    options.command.push_back("--live=" + std::to_string(port));
    return options;
  }

  // The processes of korvelin-live.exe started in directory, the session's own: wine runs
  // each Windows process as a Linux one whose command line is the Windows one and whose
  // working directory is the Windows one's.
  static std::vector<pid_t> liveProcesses(const std::string& directory) {
    std::vector<pid_t> found;
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(directory, error);
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
      if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
      const std::string process = std::string("/proc/") + entry->d_name;
      if (fileText(process + "/cmdline").find("korvelin-live.exe") == std::string::npos) continue;
      std::error_code linkError;
      if (std::filesystem::read_symlink(process + "/cwd", linkError) == wanted) {
        found.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
      }
    }
    if (proc) ::closedir(proc);
    return found;
  }

  static bool listening(int port) {
    const support::Connection connection(port, std::chrono::milliseconds(1000));
    return connection.connected();
  }

  // Waits until the JSON the page serves holds needle; false, with the last answer in *last,
  // after seconds.
  static bool waitForJson(int port, const std::string& needle, std::string* last,
                          double seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      const support::Response response = support::request(port, "GET", "/standings.json");
      *last = response.body;
      if (response.status == 200 && last->find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static bool waitUntilEnded(int port, const std::string& directory, double seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (liveProcesses(directory).empty() && !listening(port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Starts korvelin.exe --live=0 and waits for the main menu and row 2's address; *port is
  // the one the server got.
  static void startLiveTimer(PtySession& session, int* port) {
    ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, 60)) << session.screenText();
    session.send("m\r");
    ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
    const std::regex live("Live: http://[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+:([0-9]+)/ *");
    std::smatch match;
    ASSERT_TRUE(session.waitUntil(
        [&] {
          const std::string row = session.rowText(2);
          return std::regex_match(row, match, live) && (*port = std::stoi(match[1].str())) > 0;
        },
        60))
        << session.screenText();
  }
};

TEST_F(WindowsLive, RowTwoShowsThePageWhichFollowsTheRunAndEndsWithTheTimer) {
  int port = 0;
  PtySession session(liveTimer(0));
  ASSERT_NO_FATAL_FAILURE(startLiveTimer(session, &port));
  EXPECT_EQ(liveProcesses(session.directory()).size(), 1u);
  std::string json;
  ASSERT_TRUE(waitForJson(port, "\"state\":\"waiting\"", &json)) << json;
  EXPECT_NE(json.find("\"format\":\"korvelin-standings\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"units\":\"metric\""), std::string::npos) << json;

  // The run's journal, written in the working directory, is the one the page follows.
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  EXPECT_TRUE(session.waitUntil(
      [&] { return session.rowText(2).find(":" + std::to_string(port) + "/") != std::string::npos; },
      kPatience))
      << session.screenText();
  ASSERT_TRUE(waitForJson(port, "\"state\":\"running\"", &json)) << json;
  session.sendKey("F1");
  ASSERT_TRUE(waitForJson(port, "\"laps\":0,", &json)) << json;
  EXPECT_NE(json.find("\"identifier\":\"Kart 14\""), std::string::npos) << json;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1  ", kPatience)) << session.screenText();
  ASSERT_TRUE(waitForJson(port, "\"laps\":1,", &json)) << json;

  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_TRUE(waitForJson(port, "\"state\":\"finished\"", &json)) << json;
  EXPECT_EQ(quitThroughTheQuestion(session, 60), 0);
  EXPECT_TRUE(waitUntilEnded(port, session.directory())) << "korvelin-live.exe outlived the timer";
}

// Killed, the timer leaves no server behind either: the job it put korvelin-live.exe in ends
// it with the timer's last handle.
TEST_F(WindowsLive, TheServerEndsWhenTheTimerIsKilled) {
  int port = 0;
  PtySession session(liveTimer(0));
  ASSERT_NO_FATAL_FAILURE(startLiveTimer(session, &port));
  ASSERT_EQ(liveProcesses(session.directory()).size(), 1u);
  session.sendSignal(SIGKILL);
  session.waitForExit(60);
  EXPECT_TRUE(waitUntilEnded(port, session.directory())) << "korvelin-live.exe outlived the timer";
}

// A server that dies is told on row 2, and the timing goes on without it.
TEST_F(WindowsLive, AServerThatDiesIsToldOnRowTwoAndTheTimingGoesOn) {
  int port = 0;
  PtySession session(liveTimer(0));
  ASSERT_NO_FATAL_FAILURE(startLiveTimer(session, &port));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return matches(lapTextAt(session, 4, 6), kRunningLap); },
                                kPatience))
      << session.screenText();
  const std::vector<pid_t> live = liveProcesses(session.directory());
  ASSERT_EQ(live.size(), 1u);
  ::kill(live[0], SIGKILL);
  ASSERT_TRUE(session.waitForRowContaining(2, "Live stopped: the server ended", 60))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1  ", kPatience)) << session.screenText();
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_TRUE(session.waitForRowContaining(2, "Live stopped: the server ended", kPatience))
      << session.screenText();
  EXPECT_EQ(quitThroughTheQuestion(session, 60), 0);
}

// A port another program listens on is refused, in the words the Unix program has, and the
// timer goes on without the page.
TEST_F(WindowsLive, APortInUseIsToldOnRowTwo) {
  // Not inherited: the timer and wine, started after it, must not hold the port too.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 4), 0);
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int port = ntohs(address.sin_port);
  PtySession session(liveTimer(port));
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, 60)) << session.screenText();
  session.send("m\r");
  ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
  EXPECT_TRUE(session.waitForRow(
      2, "Live stopped: cannot listen on port " + std::to_string(port) + ": Address already in use",
      60))
      << session.screenText();
  ::close(taken);
  EXPECT_FALSE(listening(port)) << runCommand({"ss", "-ltnp"}).out;
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(quitThroughTheQuestion(session, 60), 0);
}

// korvelin --speak starts korvelin-speak.exe beside it, which speaks through SAPI. wine's
// SAPI has no voice that tells when a phrase ends: the speaker says why it cannot speak,
// row 2 shows it, and the timing goes on.
TEST_F(WindowsExe, ASpeakerWithoutTheSystemsSpeechIsToldOnRowTwo) {
  PtySession::Options options = windowsProgram();
  options.command.push_back("--speak");
  PtySession session(options);
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, 60)) << session.screenText();
  session.send("m\r");
  ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
  ASSERT_TRUE(session.waitForRowContaining(2, "Speak stopped: the system's speech ", 60)) << session.screenText();
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F1");
  ASSERT_TRUE(session.waitUntil([&] { return matches(lapTextAt(session, 4, 6), kRunningLap); },
                                kPatience))
      << session.screenText();
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1  ", kPatience)) << session.screenText();
  EXPECT_NE(session.rowText(2).find("Speak stopped"), std::string::npos) << session.screenText();
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  EXPECT_EQ(quitThroughTheQuestion(session, 60), 0);
}

// One file to copy: every DLL the program loads is one Windows itself has. No user32 either:
// with it in the process, Windows would not tell the program of a log-off or shutdown. The
// program's addresses are randomised and its data not executable, as the hardened Unix build's.
TEST(WindowsPackage, TheProgramNeedsNoDllBesideItAndIsHardened) {
  const CommandResult dump = runCommand({"x86_64-w64-mingw32-objdump", "-p", KORVELIN_WINDOWS_EXE});
  ASSERT_EQ(dump.status, 0) << dump.describe();
  std::vector<std::string> dlls;
  for (const std::string& line : splitLines(dump.out)) {
    const auto at = line.find("DLL Name: ");
    if (at != std::string::npos) dlls.push_back(line.substr(at + 10));
  }
  EXPECT_FALSE(dlls.empty()) << dump.out;
  for (std::string dll : dlls) {
    for (char& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(dll == "kernel32.dll" || dll == "msvcrt.dll" || dll == "advapi32.dll") << dll;
  }
  for (const char* flag : {"DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"}) {
    EXPECT_NE(dump.out.find(flag), std::string::npos) << flag;
  }
}

// The Windows build's package target: a ZIP archive with one folder holding the programs, the
// README and the licence as text files.
TEST(WindowsPackage, ZipHoldsTheProgramTheReadmeAndTheLicence) {
  const fs::path build = fs::path(KORVELIN_WINDOWS_EXE).parent_path();
  const fs::path out = fs::temp_directory_path() / ("korvelin-zip-" + std::to_string(::getpid()));
  const CommandResult cpack =
      runCommand({KORVELIN_CPACK_COMMAND, "--config", (build / "CPackConfig.cmake").string(), "-B",
                  out.string()});
  const fs::path zip = out / "korvelin-1.0-windows-x86_64.zip";
  ASSERT_TRUE(fs::exists(zip)) << cpack.describe();
  const CommandResult list = runCommand({KORVELIN_CMAKE_COMMAND, "-E", "tar", "tf", zip.string()});
  ASSERT_EQ(list.status, 0) << list.describe();
  std::vector<std::string> files;
  for (const std::string& line : splitLines(list.out)) {
    if (!line.empty() && line.back() != '/') files.push_back(line);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"korvelin-1.0-windows-x86_64/LICENSE.txt",
                                             "korvelin-1.0-windows-x86_64/README.txt",
                                             "korvelin-1.0-windows-x86_64/korvelin-live.exe",
                                             "korvelin-1.0-windows-x86_64/korvelin-speak.exe",
                                             "korvelin-1.0-windows-x86_64/korvelin.exe"}));
  const CommandResult unpack =
      runCommand({KORVELIN_CMAKE_COMMAND, "-E", "tar", "xf", zip.string()}, out.string());
  ASSERT_EQ(unpack.status, 0) << unpack.describe();
  const std::string readme = fileText((out / "korvelin-1.0-windows-x86_64/README.txt").string());
  EXPECT_EQ(readme.rfind("# KORVELIN\r\n", 0), 0u) << readme.substr(0, 40);
  EXPECT_NE(readme.find("\r\n## Windows\r\n"), std::string::npos);
  const std::string licence = fileText((out / "korvelin-1.0-windows-x86_64/LICENSE.txt").string());
  EXPECT_NE(licence.find("Copyright 2026 the KORVELIN authors\r\n"), std::string::npos);
  std::error_code ignored;
  if (!::testing::Test::HasFailure()) fs::remove_all(out, ignored);
}

}  // namespace
}  // namespace korvelin::e2e
