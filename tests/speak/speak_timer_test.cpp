// korvelin --speak in a pseudo-terminal, with a recording stand-in for espeak-ng on the PATH:
// each press said, a withdrawal said and its press never read, and a speaker that dies told on
// row 2 while the timing goes on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/session_steps.hpp"
#include "support/pty_session.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin::e2e {
namespace {

namespace fs = std::filesystem;

pid_t childNamed(pid_t parent, const std::string& wanted) {
  DIR* proc = ::opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    pid_t ppid = 0;
    if (stat >> pid >> name >> state >> ppid && ppid == parent && name == "(" + wanted + ")") {
      found = static_cast<pid_t>(std::stol(pid));
    }
  }
  if (proc) ::closedir(proc);
  return found;
}

// The phrases said so far, without their times.
std::vector<std::string> phrasesIn(const fs::path& record) {
  std::vector<std::string> phrases;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    phrases.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return phrases;
}

bool waitForPhrases(const fs::path& record, std::size_t count) {
  for (int i = 0; i < 750 && phrasesIn(record).size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return phrasesIn(record).size() >= count;
}

class SpeakTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(voices_);
    fs::copy_file(KORVELIN_RECORDING_VOICE, voices_ / "espeak-ng");
  }
  PtySession::Options options(std::vector<std::string> arguments) {
    PtySession::Options options;
    options.arguments = std::move(arguments);
    options.environment = {{"PATH", voices_.string() + ":/usr/bin:/bin"},
                           {"KORVELIN_TEST_SPEECH", record_.string()}};
    return options;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_ = support::makeTemporaryDirectory("korvelin-speak-test-");
  fs::path voices_ = folder_ / "voices";
  fs::path record_ = folder_ / "said.txt";
};

TEST_F(SpeakTimerTest, EachPressAndCorrectionIsSaidAndADeadSpeakerIsToldOnRowTwo) {
  PtySession session(options({"--speak"}));
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{2, "Bravo"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F1");
  ASSERT_TRUE(waitForPhrases(record_, 1)) << session.screenText();
  EXPECT_EQ(phrasesIn(record_)[0], "[car one]");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F2");
  ASSERT_TRUE(waitForPhrases(record_, 2)) << session.screenText();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F1");
  ASSERT_TRUE(waitForPhrases(record_, 3)) << session.screenText();
  // The lap of the second press: "car one, zero three" or so, to the tenth.
  EXPECT_EQ(phrasesIn(record_)[1], "[Bravo]");
  EXPECT_EQ(phrasesIn(record_)[2].rfind("[car one, zero ", 0), 0u) << phrasesIn(record_)[2];
  // Delete, then the car's key: its last press taken back.
  session.sendKey("Delete");
  session.sendKey("F1");
  ASSERT_TRUE(waitForPhrases(record_, 4)) << session.screenText();
  EXPECT_EQ(phrasesIn(record_)[3], "[car one: last lap taken back]");

  const pid_t speaker = childNamed(session.pid(), "korvelin-speak");
  ASSERT_GT(speaker, 0);
  ::kill(speaker, SIGKILL);
  ASSERT_TRUE(session.waitForRowContaining(2, "Speak stopped: the speaker ended", kPatience))
      << session.screenText();
  // Car one's lap taken back is timed again, and the next after it: timing never noticed.
  session.sendKey("F1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(5, "  2  ", kPatience)) << session.screenText();
}

}  // namespace
}  // namespace korvelin::e2e
