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
#include "system/child_process.hpp"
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

TEST_F(SpeakTimerTest, TheVoiceAndRateReachTheSpeechProgram) {
  PtySession session(options({"--rate", "190", "--speak=presses", "--voice", "en-gb"}));
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F3");
  ASSERT_TRUE(waitForPhrases(record_, 1)) << session.screenText();
  EXPECT_EQ(phrasesIn(record_)[0], "[-v] [en-gb] [-s] [190] [car three]");
}

TEST_F(SpeakTimerTest, WithoutASpeechProgramRowTwoSaysSoAndTheTimingGoesOn) {
  PtySession::Options without = options({"--speak=presses,finish"});
  without.environment[0].second = (folder_ / "nowhere").string();
  PtySession session(without);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_TRUE(session.waitForRowContaining(2, "Speak stopped: cannot find the speech program espeak-ng",
                                           kPatience))
      << session.screenText();
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  session.sendKey("F1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.sendKey("F1");
  ASSERT_TRUE(session.waitForRowContaining(4, "  1  ", kPatience)) << session.screenText();
}

// The real espeak-ng takes the phrases and the options as korvelin-speak gives them: a
// wrapper has it write each phrase to a WAV file instead of the sound card.
TEST_F(SpeakTimerTest, EspeakNgSaysAPressIntoAWavFile) {
  const fs::path wav = folder_ / "said.wav";
  const fs::path wrapper = voices_ / "to-wav";
  std::ofstream(wrapper) << "#!/bin/sh\nexec espeak-ng -w '" << wav.string() << "' \"$@\"\n";
  fs::permissions(wrapper, fs::perms::owner_all);
  const fs::path journal = folder_ / "korvelin-journal-20261225-100000.txt";
  std::string header = "korvelin-journal 3\n10:00:00.00 setup metric 1";
  for (int car = 0; car < 8; ++car) header += " \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00    \"";
  std::ofstream(journal) << header << " practice\n10:00:00.00 start 36000\n";
  std::string error;
  auto speaker = system::startChildProcess(
      KORVELIN_SPEAK_BINARY, {"--speech-program", wrapper.string(), "--voice", "en", "--rate", "170"}, &error);
  ASSERT_TRUE(speaker) << error;
  speaker->giveInput("journal " + journal.string() + "\n");
  // The speaker takes the journal as it stands when it first reads it; presses from then on
  // are said, so one goes in every half second until the first is.
  // A missing file's size is -1 as an unsigned number: 0 here.
  const auto size = [&] {
    std::error_code missing;
    const std::uintmax_t bytes = fs::file_size(wav, missing);
    return missing ? std::uintmax_t{0} : bytes;
  };
  for (int i = 0; i < 40 && size() <= 44; ++i) {
    std::ofstream(journal, std::ios::app) << "10:00:0" << i % 10 << ".00 press 3 " << 36001 + i << "\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_GT(size(), 44u) << speaker->takeOutput();
  std::ifstream in(wav, std::ios::binary);
  std::string riff(4, '\0');
  in.read(riff.data(), 4);
  EXPECT_EQ(riff, "RIFF");
}

}  // namespace
}  // namespace korvelin::e2e
