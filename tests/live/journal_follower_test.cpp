// Which journal korvelin-live follows: the one written to last that can be read, in the folder
// and the state directory, whatever the names say; and through the real program, a later name
// with an older write or an unreadable file never takes the page, and a run that goes on in the
// state directory is followed there.
#include "live/journal_follower.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "standings/standings.hpp"
#include "support/live_process.hpp"
#include "support/memory_file_system.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin::live {
namespace {

using support::journalOpening;
using support::pressLine;

constexpr const char* kMonday = "korvelin-journal-20260105-100000.txt";
constexpr const char* kTuesday = "korvelin-journal-20260106-100000.txt";
constexpr const char* kFuture = "korvelin-journal-20991231-235959.txt";

class FollowerTest : public ::testing::Test {
 protected:
  // A journal with presses of car 1 at the given clock values, written at moment.
  void put(const std::string& path, std::initializer_list<double> clocks, std::int64_t moment) {
    std::string text = journalOpening();
    for (const double clock : clocks) text += pressLine(1, clock);
    files_.files[path] = text;
    files_.writeTimes[path] = moment;
  }

  void SetUp() override { files_.directories.insert("/state"); }

  // The standings the follower keeps are those of its run worked out whole.
  void expectWholeStandings() {
    EXPECT_TRUE(follower_.standings() == standings::computeStandings(follower_.run()));
  }

  system::MemoryFileSystem files_;
  JournalFollower follower_{files_, {"", "/state"}};
};

// Told by its timer, the follower shows that timer's journal and its coming session only:
// nothing of the folder, however new, takes their place.
TEST_F(FollowerTest, ATimersJournalIsTheOnlyOneFollowed) {
  put(kTuesday, {36001, 36061}, 50);  // another timer's, newer
  follower_.followTimer();
  EXPECT_FALSE(follower_.look()) << "nothing is shown before the timer names something";
  EXPECT_TRUE(follower_.name().empty());

  run::SetUp setUp;
  setUp.units = run::Units::kEnglish;
  setUp.trackLength = 0.75f;
  setUp.identifiers[2] = "Blue 7      ";
  setUp.session = run::Session{run::SessionKind::kLapRace, 0, 3};
  follower_.showComing(setUp);
  EXPECT_TRUE(follower_.coming());
  EXPECT_FALSE(follower_.look());
  EXPECT_FALSE(follower_.run().started());
  EXPECT_EQ(follower_.run().setUp().identifier(3), "Blue 7      ");
  EXPECT_EQ(follower_.run().setUp().session.laps, 3);
  EXPECT_TRUE(follower_.name().empty());

  put("/state/" + std::string(kMonday), {36001}, 20);  // the timer's own, in the state directory
  follower_.followJournal("/state/" + std::string(kMonday));
  ASSERT_TRUE(follower_.look());
  EXPECT_FALSE(follower_.coming());
  EXPECT_EQ(follower_.name(), kMonday);
  EXPECT_EQ(follower_.run().car(1).presses().size(), 1u);
  files_.files[kTuesday] += pressLine(1, 36090);
  files_.writeTimes[kTuesday] = 60;
  EXPECT_FALSE(follower_.look()) << "another journal's write changes nothing";
  files_.files["/state/" + std::string(kMonday)] += pressLine(1, 36070);
  files_.writeTimes["/state/" + std::string(kMonday)] = 70;
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);

  // The coming session again after the run, then the same journal once more (its finish
  // taken back): read afresh.
  follower_.showComing(setUp);
  EXPECT_TRUE(follower_.coming());
  follower_.followJournal("/state/" + std::string(kMonday));
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);
}

TEST_F(FollowerTest, FollowsTheJournalWrittenToLastNotTheLatestName) {
  put(kFuture, {36001, 36061}, 10);  // a finished run under a wrong clock's date
  put(kMonday, {36001}, 20);         // the run being timed
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.name(), kMonday);
  EXPECT_EQ(follower_.run().car(1).presses().size(), 1u);
  EXPECT_FALSE(follower_.look());  // nothing changed

  // Each press of the run being timed keeps it followed.
  files_.files[kMonday] += pressLine(1, 36070);
  files_.writeTimes[kMonday] = 30;
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.name(), kMonday);
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);

  // Of two journals written at the same moment, the newer name.
  files_.writeTimes[kFuture] = 30;
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.name(), kFuture);
}

TEST_F(FollowerTest, AJournalInTheStateDirectoryIsFollowedWhenWrittenLast) {
  put(kMonday, {36001, 36061}, 10);
  put("/state/" + std::string(kTuesday), {36001, 36061, 36121}, 20);
  ASSERT_TRUE(follower_.look());
  EXPECT_EQ(follower_.name(), kTuesday);
  EXPECT_EQ(follower_.run().car(1).lapCount(), 2);
}

TEST_F(FollowerTest, AnUnreadableJournalNeverPutsItsNameOverAReadableRun) {
  put(kMonday, {36001, 36061}, 10);
  ASSERT_TRUE(follower_.look());
  // Written later, and no journal the reader takes: a bad line, then no file at all.
  files_.files[kTuesday] = journalOpening() + "garbage\n";
  files_.writeTimes[kTuesday] = 20;
  EXPECT_FALSE(follower_.look());
  EXPECT_EQ(follower_.name(), kMonday);
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);
  EXPECT_TRUE(follower_.error().empty()) << follower_.error();
  files_.notFiles.insert(kTuesday);
  files_.writeTimes[kTuesday] = 25;
  EXPECT_FALSE(follower_.look());
  EXPECT_EQ(follower_.name(), kMonday);

  // When the run followed itself cannot be read any more, it stays shown under its name.
  files_.files[kMonday] = "korvelin-journal 1\ngarbage\n";
  files_.writeTimes[kMonday] = 30;
  EXPECT_FALSE(follower_.look());
  EXPECT_EQ(follower_.name(), kMonday);
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);
  EXPECT_NE(follower_.error().find(kMonday), std::string::npos) << follower_.error();
}

// The followed journal read on from where the last look left it: a line in writing waits for
// its end; a journal cut shorter, or replaced by another as long, is read again from its start.
TEST_F(FollowerTest, AGrowingJournalIsReadOnAndAShrunkOrReplacedOneFromItsStart) {
  put(kMonday, {36001}, 10);
  ASSERT_TRUE(follower_.look());
  expectWholeStandings();
  const std::uint64_t opening = follower_.bytesRead();
  EXPECT_EQ(follower_.readsFromStart(), 1u);

  std::string& text = files_.files[kMonday];
  const std::string second = pressLine(1, 36061);
  text += second.substr(0, 10);  // the timer is writing this line
  files_.writeTimes[kMonday] = 11;
  EXPECT_FALSE(follower_.look());
  EXPECT_EQ(follower_.run().car(1).presses().size(), 1u);
  text += second.substr(10) + pressLine(2, 36062);
  files_.writeTimes[kMonday] = 12;
  ASSERT_TRUE(follower_.look());
  expectWholeStandings();
  EXPECT_EQ(follower_.run().car(1).lapCount(), 1);
  EXPECT_EQ(follower_.run().car(2).presses().size(), 1u);
  EXPECT_EQ(follower_.bytesRead(), text.size());
  EXPECT_GT(follower_.bytesRead(), opening);
  EXPECT_EQ(follower_.readsFromStart(), 1u);  // every part read on, none again

  // Cut back to its opening lines and one press of car 3.
  put(kMonday, {}, 13);
  files_.files[kMonday] += "10:00:03.00 press 3 36003\n";
  ASSERT_TRUE(follower_.look());
  expectWholeStandings();
  EXPECT_EQ(follower_.readsFromStart(), 2u);
  EXPECT_EQ(follower_.run().car(1).presses().size(), 0u);
  EXPECT_EQ(follower_.run().car(3).presses().size(), 1u);

  // Replaced by a journal longer than what was read, whose bytes before that place differ.
  put(kMonday, {36101, 36161, 36221}, 14);
  ASSERT_GT(files_.files[kMonday].size(), follower_.bytesRead());
  ASSERT_TRUE(follower_.look());
  expectWholeStandings();
  EXPECT_EQ(follower_.readsFromStart(), 3u);
  EXPECT_EQ(follower_.run().car(3).presses().size(), 0u);
  EXPECT_EQ(follower_.run().car(1).lapCount(), 2);

  // A bad line appended: the journal is no longer one, and the run shown stays under its name.
  files_.files[kMonday] += "garbage\n";
  files_.writeTimes[kMonday] = 15;
  EXPECT_FALSE(follower_.look());
  EXPECT_NE(follower_.error().find(kMonday), std::string::npos) << follower_.error();
  EXPECT_EQ(follower_.run().car(1).lapCount(), 2);
  EXPECT_FALSE(follower_.look());  // and stays so at the next look
  expectWholeStandings();
  EXPECT_FALSE(follower_.error().empty());
}

// A journal that grows a line or two at a time, a withdrawal and the finish among them: after each look the standings are the whole computation's, and only the lines
// that are no press are worked out whole.
TEST_F(FollowerTest, StandingsKeptUpToDateAsTheJournalGrows) {
  put(kMonday, {}, 1);
  ASSERT_TRUE(follower_.look());
  std::vector<std::string> parts;
  for (int lap = 0; lap < 30; ++lap) {
    for (int car = 1; car <= 3; ++car) parts.push_back(pressLine(car, 36001 + lap * 40.5 + car * 3.25));
  }
  parts[40] += "10:15:00.00 withdraw 2 " + parts[40].substr(parts[40].rfind(' ') + 1);
  parts.back() += pressLine(1, 37250);  // two presses in one look
  parts.push_back("10:21:00.00 finish 37260\n");
  std::int64_t moment = 2;
  for (const std::string& part : parts) {
    files_.files[kMonday] += part;
    files_.writeTimes[kMonday] = moment++;
    ASSERT_TRUE(follower_.look()) << part << follower_.error();
    expectWholeStandings();
  }
  EXPECT_EQ(follower_.readsFromStart(), 1u);
  // The start, then the withdrawal and the finish.
  EXPECT_EQ(follower_.wholeStandings(), 3u);
}

TEST_F(FollowerTest, NothingReadableShowsNoName) {
  files_.files[kTuesday] = "not a journal\n";
  files_.writeTimes[kTuesday] = 20;
  EXPECT_FALSE(follower_.look());
  EXPECT_EQ(follower_.name(), "");
  EXPECT_FALSE(follower_.run().started());
}

// The real program on the disk: a journal under a later date whose last write is older than
// the run being timed does not take the page, and the page follows the presses.
TEST(LiveFollowerE2e, ThePageShowsTheRunBeingTimedNotTheLatestName) {
  const std::filesystem::path directory = support::makeTemporaryDirectory("korvelin-follow-");
  ASSERT_FALSE(directory.empty());
  support::appendTo(directory / kFuture, journalOpening() + pressLine(1, 36001) + pressLine(1, 36061));
  // The copied file keeps its old time, as a copy with its dates does.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(directory / kFuture, old);
  support::appendTo(directory / kMonday, journalOpening() + pressLine(2, 36002));
  support::appendTo(directory / kTuesday, "korvelin-journal 1\ngarbage\n");  // unreadable
  std::filesystem::last_write_time(directory / kTuesday, old + std::chrono::hours(1));
  {
    support::LiveProcess live(KORVELIN_LIVE_BINARY, directory);
    ASSERT_GT(live.port(), 0) << live.line();
    const auto journalShown = [&] {
      const std::string body = support::request(live.port(), "GET", "/standings.json").body;
      const std::size_t at = body.find("\"journal\":\"");
      return at == std::string::npos ? std::string() : body.substr(at + 11, body.find('"', at + 11) - at - 11);
    };
    EXPECT_EQ(journalShown(), kMonday);
    // Written to now, the unreadable one is passed over still.
    support::appendTo(directory / kTuesday, "more garbage\n");
    support::appendTo(directory / kMonday, pressLine(2, 36070));
    bool followed = false;
    for (int i = 0; i < 50 && !followed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string body = support::request(live.port(), "GET", "/laps.csv").body;
      followed = body.find("\r\n2,") != std::string::npos;
    }
    EXPECT_TRUE(followed);
    EXPECT_EQ(journalShown(), kMonday);

    // The run goes on in the state directory (a resume that could not append), under the
    // name of its F9: the page follows it there.
    const std::filesystem::path state = directory / ".state" / "korvelin";
    std::filesystem::create_directories(state);
    support::appendTo(state / kMonday,
                      journalOpening() + pressLine(2, 36002) + pressLine(2, 36070) +
                          "# The run of " + kMonday + " goes on here\n10:02:00.00 resumed\n" +
                          pressLine(2, 36130));
    bool continued = false;
    for (int i = 0; i < 50 && !continued; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continued = support::request(live.port(), "GET", "/laps.csv").body.find("\r\n2,Blue 7,2,") !=
                  std::string::npos;
    }
    EXPECT_TRUE(continued);
    EXPECT_EQ(journalShown(), kMonday);
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace
}  // namespace korvelin::live
