/*
 * Drives DecisionsNotice over a decisions file in memory and reads back what the status line
 * shows. The file grows by appends between updates, and the line is asked for its text at chosen
 * seconds to see queued notices follow one another. One test looks before the file exists, the
 * other only once it holds a decision, which must stay untold.
 */
#include "shell/decisions_notice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_file_system.hpp"

namespace korvelin::shell {
namespace {

constexpr const char* kJournal = "korvelin-journal-20261225-100000.txt";
// Has to be the name that the notice derives from kJournal, or the updates would find no file.
constexpr const char* kDecisions = "korvelin-journal-20261225-100000.decisions.txt";

// Appends text to the decisions file as race control's command does.
void append(system::MemoryFileSystem& disk, const std::string& text) {
  system::FileFailure failure = system::FileFailure::kNone;
  auto file = disk.lockAppendFile(kDecisions, &failure);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->append(text, &failure));
}

TEST(DecisionsNotice, EachNewDecisionIsToldOnceOnRowTwo) {
  system::MemoryFileSystem disk;
  console::StatusLine line;
  DecisionsNotice notice(disk);
  // This look makes kJournal the known journal, so that decision 1 later counts as new.
  notice.update(kJournal, line);
  EXPECT_EQ(line.text(0), "") << "no decisions file yet";
  append(disk, "korvelin-decisions 1\n1 10:00:00 penalty 5 +10 Unsafe release in the pit lan\xC3\xA9\n");
  notice.update(kJournal, line);
  // The é, two bytes in the file, is the single byte 82 in code page 437.
  EXPECT_EQ(line.text(0), "Race control: car 5 +10 (Unsafe release in the pit lan\x82)");
  append(disk, "2 10:01:00 withdraw 1\n3 10:01:30 penalty 2 dsq\n");
  notice.update(kJournal, line);
  notice.update(kJournal, line);  // nothing new: nothing told again
  EXPECT_EQ(notice.decisions().all().size(), 3u);
  // Each notice in turn, for its time on the row.
  const float after = static_cast<float>(console::StatusLine::kNoticeSeconds) + 0.5f;
  EXPECT_EQ(line.text(after), "Race control: decision 1 withdrawn");
  EXPECT_EQ(line.text(2 * after), "Race control: car 2 dsq");
  EXPECT_EQ(line.text(3 * after), "");
}

TEST(DecisionsNotice, AJournalTakenUpTellsNoneOfItsPastDecisions) {
  system::MemoryFileSystem disk;
  append(disk, "korvelin-decisions 1\n1 10:00:00 penalty 5 +10\n");
  console::StatusLine line;
  DecisionsNotice notice(disk);
  notice.update(kJournal, line);
  EXPECT_EQ(line.text(0), "");
  EXPECT_EQ(notice.decisions().secondsAdded(5), 10);
  // A line still being written is no decision yet.
  append(disk, "2 10:00:00 penalty 5 -");
  notice.update(kJournal, line);
  EXPECT_EQ(line.text(0), "");
  // Completes the line begun above, so the penalty reads -1.
  append(disk, "1\n");
  notice.update(kJournal, line);
  EXPECT_EQ(line.text(0), "Race control: car 5 -1");
}

}  // namespace
}  // namespace korvelin::shell
