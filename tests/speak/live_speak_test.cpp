// korvelin-live --speak through the real program, with the recording stand-in for espeak-ng:
// the presses of the journal it follows said with the voice's options while the page is
// served, and a missing speech program refused at the start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/live_process.hpp"
#include "support/temporary_directory.hpp"
#include "system/child_process.hpp"

namespace korvelin::support {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "korvelin-journal-20240501-100000.txt";

std::vector<std::string> phrasesIn(const fs::path& record) {
  std::vector<std::string> phrases;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) phrases.push_back(line.substr(line.find(' ') + 1));
  return phrases;
}

bool waitForPhrases(const fs::path& record, std::size_t count) {
  for (int i = 0; i < 500 && phrasesIn(record).size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return phrasesIn(record).size() >= count;
}

class LiveSpeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.empty());
    ::setenv("KORVELIN_TEST_SPEECH", record_.c_str(), 1);
    appendTo(folder_ / kJournal, journalOpening() + pressLine(1, 36005));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_ = makeTemporaryDirectory("korvelin-live-speak-");
  fs::path record_ = folder_ / "said.txt";
};

TEST_F(LiveSpeakTest, ThePressesAreSaidWithTheVoicesOptionsWhileThePageIsServed) {
  LiveProcess live(KORVELIN_LIVE_BINARY, folder_,
                   {"--speak=presses,corrections", "--speech-program", KORVELIN_RECORDING_VOICE, "--voice",
                    "en-gb", "--rate", "190"});
  ASSERT_GT(live.port(), 0) << live.line();
  // The journal as it stood at the start is the past: nothing of it is said.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(phrasesIn(record_).empty());
  const std::string voice = "[-v] [en-gb] [-s] [190] ";
  appendTo(folder_ / kJournal, pressLine(1, 36065.37));
  ASSERT_TRUE(waitForPhrases(record_, 1));
  // Car one's next press taken back in the same write: never read, and neither is its
  // withdrawal; car two's press beside it is.
  appendTo(folder_ / kJournal,
           pressLine(2, 36070) + pressLine(1, 36125.37) + "10:02:05.50 withdraw 1 36125.37\n");
  ASSERT_TRUE(waitForPhrases(record_, 2));
  appendTo(folder_ / kJournal, "10:02:06.00 withdraw 1 36065.37\n");
  ASSERT_TRUE(waitForPhrases(record_, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(phrasesIn(record_), (std::vector<std::string>{voice + "[Kart 14, one oh zero three]",
                                                          voice + "[Blue 7]",
                                                          voice + "[Kart 14: last lap taken back]"}));
  EXPECT_EQ(request(live.port(), "GET", "/standings.json").status, 200);
}

TEST_F(LiveSpeakTest, WithoutTheSpeechProgramItSaysSoAndEnds) {
  std::string error;
  auto live = system::startChildProcess(
      KORVELIN_LIVE_BINARY,
      {"--port", "0", "--bind", "127.0.0.1", "--speak", "--speech-program", (folder_ / "nowhere").string(),
       folder_.string()},
      &error);
  ASSERT_TRUE(live) << error;
  std::string output;
  for (int i = 0; i < 500 && live->running(); ++i) {
    output += live->takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output += live->takeOutput();
  EXPECT_FALSE(live->running());
  EXPECT_NE(output.find("korvelin-live: cannot find the speech program " + (folder_ / "nowhere").string()),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("Live: "), std::string::npos) << output;
}

}  // namespace
}  // namespace korvelin::support
