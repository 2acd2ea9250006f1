#include "journal/journal_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_format.hpp"
#include "journal/lap_table_csv.hpp"
#include "report/report.hpp"
#include "run/run.hpp"
#include "support/expected_run.hpp"

namespace korvelin::journal {
namespace {

TEST(JournalFormat, NumbersReadBackAsTheSameSingle) {
  // Clock values of the whole day at hundredths, and a few awkward ones.
  for (long hundredths = 0; hundredths < 8640000; hundredths += 997) {
    const float clock = static_cast<float>(hundredths / 100.0);
    const auto back = readNumberField(numberField(clock));
    ASSERT_TRUE(back.has_value()) << numberField(clock);
    EXPECT_EQ(*back, clock) << numberField(clock);
  }
  for (const float value : {0.0f, 86399.99f, 1e-7f, 3.0e12f, -0.75f, 0.1f}) {
    EXPECT_EQ(readNumberField(numberField(value)), value) << numberField(value);
  }
  EXPECT_EQ(numberField(36072.34f), "36072.34");
  for (const char* bad : {"", "x", "1.5x", "nan", "inf", "+1", "--1", "1 ", "0x10"}) {
    EXPECT_FALSE(readNumberField(bad).has_value()) << bad;
  }
}

TEST(JournalFormat, QuotedTextsKeepEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& text : {all, std::string(12, '\0'), std::string("Kart \"14\" \\")}) {
    const std::string field = quotedField(text);
    EXPECT_EQ(field.find_first_of(std::string("\0\n\r", 3)), std::string::npos);
    EXPECT_EQ(readQuotedField(field), text);
  }
  EXPECT_EQ(quotedField(std::string("K\0\xe9", 3)), "\"K\\x00\\xe9\"");
  for (const char* bad :
       {"", "\"", "abc", "\"a", "\"a\\\"", "\"\\q\"", "\"\\x4\"", "\"\\xzz\"", "\"a\"b\""}) {
    EXPECT_FALSE(readQuotedField(bad).has_value()) << bad;
  }
}

TEST(JournalFormat, TimeOfDay) {
  EXPECT_EQ(timeOfDayText(0), "00:00:00.00");
  EXPECT_EQ(timeOfDayText(36072.34f), "10:01:12.34");
  EXPECT_EQ(timeOfDayText(86399.99f), "23:59:59.99");
  EXPECT_TRUE(isTimeOfDayField("23:59:59.99"));
  EXPECT_FALSE(isTimeOfDayField("23:59:59"));
  EXPECT_FALSE(isTimeOfDayField("2x:59:59.99"));
}

// A journal's text from its event lines, after the header, set-up and start.
std::string journalText(const std::vector<std::string>& events, float start = 36000) {
  std::string names;
  for (const char* name : {"Kart 14     ", "Blue 7      "}) names += " " + quotedField(name);
  for (int car = 3; car <= 8; ++car) names += " " + quotedField(std::string(12, '\0'));
  std::string text = headerLine() +
                     eventLine(start, event::kSetup, "english 0.75" + names + " practice") +
                     eventLine(start, event::kStart, numberField(start));
  for (const std::string& line : events) text += line + "\n";
  return text;
}

// One event line without its line end.
std::string lineOf(float clock, std::string_view word, const std::string& fields) {
  std::string line = eventLine(clock, word, fields);
  line.pop_back();
  return line;
}

std::string pressLine(int car, float clock) {
  return lineOf(clock, event::kPress, std::to_string(car) + " " + numberField(clock));
}

std::string withdrawLine(int car, float clock) {
  return lineOf(clock + 1, event::kWithdraw, std::to_string(car) + " " + numberField(clock));
}

// The run that the timing itself makes of the same presses.
run::RunModel markedRun(const std::vector<std::pair<int, float>>& presses) {
  run::RunModel model;
  model.start(36000);
  for (const auto& [car, clock] : presses) model.press(car, clock);
  return model;
}

using expected::expectSameCars;

// A journal read: whether it could be, the run, and the error when it could not.
struct Read {
  bool ok = false;
  JournalRun run;
  JournalError error;
};

Read readText(std::string_view text) {
  Read read;
  read.ok = readJournal(text, &read.run, &read.error);
  return read;
}

TEST(ReadJournal, RebuildsTheRunAsLapMarkingDoes) {
  // Car 1 runs 250 laps (past the log's 200 and the column's scroll), car 6 crosses midnight,
  // car 3 has only its first press.
  std::vector<std::pair<int, float>> presses;
  float t = 36010;
  for (int lap = 0; lap <= 250; ++lap, t += 61.27f) presses.push_back({1, t});
  presses.push_back({3, 36100.5f});
  for (const float clock : {86300.0f, 86399.5f, 12.25f, 80.0f}) presses.push_back({6, clock});
  std::vector<std::string> lines;
  for (const auto& [car, clock] : presses) lines.push_back(pressLine(car, clock));
  lines.push_back(lineOf(81, event::kFinish, "81"));

  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  const JournalRun& run = outcome.run;
  EXPECT_EQ(run.model.setUp().units, run::Units::kEnglish);
  EXPECT_EQ(run.model.setUp().trackLength, 0.75f);
  EXPECT_TRUE(run.model.finished());
  EXPECT_EQ(run.model.finishClock(), 81);
  EXPECT_FALSE(run.quitAtEnd);
  EXPECT_EQ(run.model.startClock(), 36000);
  EXPECT_EQ(run.model.setUp().identifier(1), "Kart 14     ");
  EXPECT_EQ(run.model.setUp().identifier(3), std::string(12, '\0'));
  EXPECT_EQ(run.model.largestLapCount(), 250);
  expectSameCars(run.model, markedRun(presses));
  EXPECT_EQ(run.model.car(6).lap(2).seconds, 12.75f);
  ASSERT_EQ(run.model.car(6).lapCount(), 3);
  EXPECT_EQ(run.model.car(6).lap(3).endClock, 80.0f);
}

TEST(ReadJournal, AWithdrawnPressCountsAsNeverMade) {
  const std::vector<std::string> lines = {
      pressLine(2, 36010),    pressLine(2, 36080.5f),     pressLine(2, 36081),
      withdrawLine(2, 36081), pressLine(2, 36150.25f),    pressLine(5, 36020),
      withdrawLine(5, 36020), withdrawLine(2, 36150.25f), withdrawLine(2, 36080.5f)};
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  expectSameCars(outcome.run.model, markedRun({{2, 36010}}));
  EXPECT_EQ(outcome.run.model.car(2).lapCount(), 0);

  // A withdrawal names the press it takes back; one that names another is refused.
  const Read wrong =
      readText(journalText({pressLine(2, 36010), pressLine(2, 36070), withdrawLine(2, 36010)}));
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.error.line, 6);
}

TEST(ReadJournal, ALineDeletedByHandIsAPressNeverMade) {
  const std::vector<std::pair<int, float>> presses = {{4, 36010}, {4, 36075}, {4, 36140}};
  std::vector<std::string> lines;
  for (const auto& [car, clock] : presses) lines.push_back(pressLine(car, clock));
  lines.erase(lines.begin() + 1);
  lines.insert(lines.begin(), "# a short lap: car 4 was in the pits");
  lines.insert(lines.begin(), "");
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  expectSameCars(outcome.run.model, markedRun({{4, 36010}, {4, 36140}}));
}

TEST(ReadJournal, AnIncompleteLastLineIsLeftOut) {
  std::string text = journalText({pressLine(1, 36010), pressLine(1, 36070)});
  text += pressLine(1, 36130).substr(0, 17);  // no line end
  const Read outcome = readText(text);
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  EXPECT_EQ(outcome.run.model.car(1).lapCount(), 1);
  EXPECT_NE(outcome.run.warning.find("line 6"), std::string::npos) << outcome.run.warning;
  EXPECT_TRUE(outcome.run.tornLastLine);
  EXPECT_TRUE(readText(journalText({})).run.warning.empty());
}

TEST(ReadJournal, ALineMarkedTornIsNoEvent) {
  // Cut off by the end of the program, closed by the restart, and followed by more presses:
  // what it holds would read as a press of car 3.
  const Read outcome = readText(journalText(
      {pressLine(1, 36010), "10:00:07.12 press 3 360", "10:40:00.00 torn", "10:40:00.00 resumed",
       pressLine(1, 38470), "\x00\x00\x00", "10:45:00.00 torn", pressLine(3, 38500)}));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  EXPECT_EQ(outcome.run.warning, "");
  EXPECT_FALSE(outcome.run.tornLastLine);
  expectSameCars(outcome.run.model, markedRun({{1, 36010}, {1, 38470}, {3, 38500}}));
}

// The follower's reading: the journal in two parts cut at every byte, and a byte at a time,
// gives the run read whole, or tells it to read from the start where a "torn" line cancels a
// line taken in before it. A bad line in a later part is named by its number.
TEST(JournalReader, AJournalReadInPartsIsTheJournalReadWhole) {
  const std::string crlf = [] {
    std::string text;
    for (const char ch : journalText({pressLine(1, 36010), pressLine(1, 36070.5f)})) {
      text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    return text;
  }();
  struct Case {
    const char* what;
    std::string text;
    bool torn;  // holds a line that a "torn" line cancels
  };
  const std::vector<Case> cases = {
      {"presses, a note and a withdrawal",
       journalText({pressLine(1, 36010), "# note", "", pressLine(2, 36020), pressLine(1, 36070),
                    "10:01:11.00 withdraw 1 36070", pressLine(1, 36071)}),
       false},
      {"CR LF line ends", crlf, false},
      {"a byte order mark", "\xEF\xBB\xBF" + journalText({pressLine(1, 36010), pressLine(1, 36070)}),
       false},
      {"a torn line",
       journalText({pressLine(1, 36010), "10:00:07.12 press 3 360", "10:40:00.00 torn",
                    "10:40:00.00 resumed", pressLine(1, 38470), pressLine(3, 38500)}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read whole = readText(c.text);
    ASSERT_TRUE(whole.ok) << whole.error.message;
    int readAgain = 0;
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      JournalReader reader;
      JournalError error;
      ASSERT_EQ(reader.take(std::string_view(c.text).substr(0, cut), &error),
                JournalReader::Taken::kRead) << cut << ": " << error.message;
      const JournalReader::Taken second = reader.take(std::string_view(c.text).substr(cut), &error);
      if (second == JournalReader::Taken::kReadAgain) {
        ++readAgain;
        continue;
      }
      ASSERT_EQ(second, JournalReader::Taken::kRead) << cut << ": " << error.message;
      expectSameCars(reader.run().model, whole.run.model);
    }
    // Only a cut between the cancelled line's end and the "torn" line's end leaves it taken
    // in: the 17 places from before "10:40:00.00 torn\n" to before its line end. (The timer
    // writes the two ends in one append.)
    EXPECT_EQ(readAgain, c.torn ? 17 : 0);
    if (!c.torn) {
      JournalReader reader;
      JournalError error;
      for (const char ch : c.text) {
        ASSERT_EQ(reader.take(std::string_view(&ch, 1), &error), JournalReader::Taken::kRead)
            << error.message;
      }
      expectSameCars(reader.run().model, whole.run.model);
    }
  }

  JournalReader reader;
  JournalError error;
  ASSERT_EQ(reader.take(journalText({pressLine(1, 36010)}), &error), JournalReader::Taken::kRead);
  EXPECT_EQ(reader.take("10:00:20.00 press 9 36020\n", &error), JournalReader::Taken::kFailed);
  EXPECT_EQ(error.line, 5);
  EXPECT_EQ(reader.run().model.car(1).presses().size(), 1u);  // as the last good line left it
}

// A journal saved again by an editor: CR LF or the old lone CR for its line ends, a UTF-8
// byte order mark in front. Each reads as the same run.
TEST(ReadJournal, AnyLineEndAndAByteOrderMarkReadTheSame) {
  const std::string text =
      journalText({pressLine(1, 36010), pressLine(1, 36070.5f), pressLine(2, 36020),
                   pressLine(2, 36081.25f), "# a note", ""});
  const Read plain = readText(text);
  ASSERT_TRUE(plain.ok) << plain.error.message;
  ASSERT_EQ(plain.run.model.car(1).lapCount(), 1);
  const auto withEnds = [&](std::string_view end) {
    std::string changed;
    for (const char ch : text) {
      if (ch == '\n') {
        changed += end;
      } else {
        changed += ch;
      }
    }
    return changed;
  };
  for (const std::string& variant :
       {withEnds("\r\n"), withEnds("\r"), "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF" + withEnds("\r")}) {
    const Read read = readText(variant);
    ASSERT_TRUE(read.ok) << read.error.line << ": " << read.error.message;
    EXPECT_EQ(read.run.warning, "");
    expectSameCars(read.run.model, plain.run.model);
  }
  // A byte order mark counts only in front of the first line.
  EXPECT_FALSE(readText("\n\xEF\xBB\xBF" + text).ok);
}

TEST(ReadJournal, EventsAfterTheRun) {
  const Read outcome =
      readText(journalText({pressLine(1, 36010), pressLine(1, 36070), "10:02:00.00 finish 36120",
                            "10:02:10.00 track 1.25", "10:02:20.00 name 2 \"Red\\x00 9\"",
                            "10:02:30.00 saved \"a b.txt\"", "10:02:40.00 quit"}));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  EXPECT_EQ(outcome.run.model.setUp().trackLength, 1.25f);
  EXPECT_EQ(outcome.run.model.setUp().identifier(2), std::string("Red\0 9      ", 12));
  EXPECT_TRUE(outcome.run.quitAtEnd);
  EXPECT_FALSE(readText(journalText({"10:02:40.00 quit", "10:03:00.00 resumed"})).run.quitAtEnd);
}

std::string splitLine(int car, float clock) {
  return lineOf(clock + 2, event::kSplit, std::to_string(car) + " " + numberField(clock));
}

TEST(ReadJournal, ASplitLineSplitsTheLapAsTheTimingDid) {
  // Car 2's second lap was two laps (a missed crossing), split; then car 2 goes on and is
  // split once more after a withdrawal. Car 5's lap runs across midnight.
  const Read outcome = readText(journalText(
      {pressLine(2, 36010), pressLine(2, 36070), pressLine(2, 36190.5f), splitLine(2, 36190.5f),
       pressLine(2, 36250), pressLine(2, 36251), withdrawLine(2, 36251), splitLine(2, 36250),
       pressLine(5, 86350), pressLine(5, 30.25f), splitLine(5, 30.25f)}));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;

  run::RunModel timed;
  timed.start(36000);
  for (const float clock : {36010.0f, 36070.0f, 36190.5f}) timed.press(2, clock);
  timed.split(2);
  timed.press(2, 36250);
  timed.split(2);
  timed.press(5, 86350);
  timed.press(5, 30.25f);
  timed.split(5);
  expectSameCars(outcome.run.model, timed);
  const run::Car& car2 = outcome.run.model.car(2);
  ASSERT_EQ(car2.lapCount(), 5);
  EXPECT_EQ(car2.lap(2).seconds, 60.25f);
  EXPECT_EQ(car2.lap(3).seconds, 60.25f);
  EXPECT_TRUE(car2.lap(5).split);
  EXPECT_EQ(outcome.run.model.car(5).lap(1).seconds, 40.125f);
  EXPECT_EQ(outcome.run.model.car(5).lap(2).endClock, 30.25f);

  // A split names the lap it splits by its end, which must be the car's last completed lap.
  const Read wrong = readText(journalText(
      {pressLine(2, 36010), pressLine(2, 36070), pressLine(2, 36130), splitLine(2, 36070)}));
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.error.line, 7);
  EXPECT_NE(wrong.error.message.find("not that car's last completed lap"), std::string::npos);
  const Read none = readText(journalText({pressLine(2, 36010), splitLine(2, 36010)}));
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error.line, 5);
}

TEST(ReadJournal, AVersionOneJournalIsReadWithoutSplits) {
  std::string text = journalText({pressLine(1, 36010), pressLine(1, 36070)});
  const std::string header = headerLine();
  text.replace(0, header.size(), "korvelin-journal 1\n");
  text.erase(text.find(" practice\n"), 9);  // version 1 has no session
  const Read old = readText(text);
  ASSERT_TRUE(old.ok) << old.error.message;
  EXPECT_EQ(old.run.model.car(1).lapCount(), 1);

  const Read split = readText(text + splitLine(1, 36070) + "\n");
  EXPECT_FALSE(split.ok);
  EXPECT_EQ(split.error.line, 6);
  EXPECT_NE(split.error.message.find("version 2"), std::string::npos) << split.error.message;
}

TEST(ReadJournal, AReopenTakesTheFinishBackAndTimingGoesOn) {
  // F10 at 10:02:00 in the middle of the race, the track length set at the main menu, F7 at
  // 10:02:30; cars 1 and 2 had laps running, car 3 starts after the stop.
  const std::vector<std::string> lines = {
      pressLine(1, 36010), pressLine(2, 36012), pressLine(1, 36070), "10:02:00.00 finish 36120",
      "10:02:10.00 track 1.25", "10:02:30.00 reopen 36120", pressLine(1, 36160),
      pressLine(3, 36165), pressLine(2, 36170), pressLine(1, 36220), pressLine(3, 36225)};
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  const run::RunModel& model = outcome.run.model;
  EXPECT_FALSE(model.finished());
  EXPECT_TRUE(model.timing());
  EXPECT_EQ(model.finishClock(), 0);
  EXPECT_EQ(model.setUp().trackLength, 1.25f);
  // The laps of a run without the F10.
  expectSameCars(model, markedRun({{1, 36010}, {2, 36012}, {1, 36070}, {1, 36160}, {3, 36165},
                                   {2, 36170}, {1, 36220}, {3, 36225}}));
  EXPECT_EQ(lapTableCsv(outcome.run),
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:00.00,60.00,10:01:10.00,,yes\r\n"
            "1,Kart 14,2,1:30.00,90.00,10:02:40.00,stopped,yes\r\n"
            "1,Kart 14,3,1:00.00,60.00,10:03:40.00,,yes\r\n"
            "2,Blue 7,1,2:38.00,158.00,10:02:50.00,stopped,yes\r\n"
            "3,,1,1:00.00,60.00,10:03:45.00,,yes\r\n");

  // Finished once more after the reopen, the run is finished again; a version 2 journal
  // cannot hold a reopen.
  const Read again = readText(journalText({pressLine(1, 36010), "10:02:00.00 finish 36120",
                                           "10:02:30.00 reopen 36120", pressLine(1, 36160),
                                           "10:03:00.00 finish 36180"}));
  ASSERT_TRUE(again.ok) << again.error.message;
  EXPECT_TRUE(again.run.model.finished());
  EXPECT_EQ(again.run.model.finishClock(), 36180);
  std::string older = journalText({"10:02:00.00 finish 36120", "10:02:30.00 reopen 36120"});
  older.replace(0, headerLine().size(), "korvelin-journal 2\n");
  const Read refused = readText(older);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.line, 5);
  EXPECT_NE(refused.error.message.find("version 3"), std::string::npos) << refused.error.message;
  // Nor a live line: an older program would not know it.
  std::string served = journalText({"10:00:01.00 live 8080 50000"});
  ASSERT_TRUE(readText(served).ok);
  served.replace(0, headerLine().size(), "korvelin-journal 2\n");
  const Read unserved = readText(served);
  EXPECT_FALSE(unserved.ok);
  EXPECT_NE(unserved.error.message.find("a live line needs format version 3"), std::string::npos)
      << unserved.error.message;
}

// Pit lines rebuild the marks through the model's operations, as Home and Delete did; the
// crossings in the pit lane are presses as ever. A journal of version 3 cannot hold them.
TEST(ReadJournal, PitLinesMarkThePitLaneAsTheTimingDid) {
  auto pitLine = [](std::string_view word, int car, float clock) {
    return lineOf(clock, word, std::to_string(car) + " " + numberField(clock));
  };
  const std::vector<std::string> lines = {
      pressLine(1, 36010),
      pressLine(1, 36070),
      pitLine(event::kPitIn, 1, 36100),
      pressLine(1, 36130),
      pitLine(event::kPitOut, 1, 36150.25f),
      pitLine(event::kPitWithdraw, 1, 36150.25f),
      pitLine(event::kPitOut, 1, 36152.5f),
      pressLine(1, 36190),
      pitLine(event::kPitIn, 2, 36020),
  };
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  run::RunModel timed;
  timed.start(36000);
  timed.press(1, 36010);
  timed.press(1, 36070);
  timed.enterPit(1, 36100);
  timed.press(1, 36130);
  timed.leavePit(1, 36150.25f);
  timed.withdrawPitMark(1);
  timed.leavePit(1, 36152.5f);
  timed.press(1, 36190);
  timed.enterPit(2, 36020);
  expectSameCars(outcome.run.model, timed);
  EXPECT_EQ(outcome.run.model.car(1).pitMarks(), (std::vector<float>{36100, 36152.5f}));
  EXPECT_TRUE(outcome.run.model.car(2).inPit());
  EXPECT_EQ(lapTableCsv(outcome.run),
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:00.00,60.00,10:01:10.00,,yes\r\n"
            "1,Kart 14,2,1:00.00,60.00,10:02:10.00,pit,yes\r\n"
            "1,Kart 14,3,1:00.00,60.00,10:03:10.00,pit,yes\r\n");

  std::string older = journalText(lines);
  older.replace(0, headerLine().size(), "korvelin-journal 3\n");
  const Read refused = readText(older);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.line, 6);
  EXPECT_NE(refused.error.message.find("a pit-in line needs format version 4"), std::string::npos)
      << refused.error.message;
}

TEST(ReadsAsJournal, IsTheReadersOwnRecognition) {
  const std::string text = journalText({pressLine(1, 36010), pressLine(1, 36070)});
  // What the reader passes over in front of the header, and what it does not.
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"as written", text},
      {"a byte order mark", "\xEF\xBB\xBF" + text},
      {"a note", "# heat 1\n#\n" + text},
      {"empty lines of every line end", "\n\r\n\r" + text},
      {"blanks before the header", "   " + text},
      {"a note, CR LF", "# corrected\r\n" + text},
      {"another first line", "notes\n" + text},
      {"a tab before the header", "\t" + text},
      {"the name inside a word", "korvelin-journals 2\n" + text.substr(text.find('\n') + 1)},
      {"a note only", "# korvelin-journal 2\n"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    JournalRun run;
    JournalError error;
    EXPECT_EQ(readsAsJournal(c.text), readJournal(c.text, &run, &error)) << c.what;
  }
  // A journal that the reader refuses for a fault further on, or a newer version, or one cut
  // off in its header, is a journal still, to be mended, never replaced.
  for (const std::string& damaged :
       {text + "garbage\n", std::string("korvelin-journal 9\n"), std::string("korvelin-jour"),
        std::string("# note\nkorvelin-journal")}) {
    EXPECT_EQ(readsAsJournal(damaged), damaged != "korvelin-jour") << damaged;
  }
}

TEST(LapTableCsv, TheLastColumnMarksSuspectLaps) {
  // Car 1: three laps of a minute, a lap run through the restart, a lap of two split, a
  // lap of half a minute and one of two minutes.
  std::vector<std::string> lines;
  for (const float clock : {36000.0f, 36060.0f, 36120.0f, 36180.0f}) lines.push_back(pressLine(1, clock));
  lines.push_back("10:04:00.00 resumed");
  for (const float clock : {36300.0f, 36420.0f}) lines.push_back(pressLine(1, clock));
  lines.push_back(splitLine(1, 36420));
  for (const float clock : {36450.0f, 36570.0f}) lines.push_back(pressLine(1, clock));
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  EXPECT_EQ(lapTableCsv(outcome.run),
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:00.00,60.00,10:01:00.00,,yes\r\n"
            "1,Kart 14,2,1:00.00,60.00,10:02:00.00,,yes\r\n"
            "1,Kart 14,3,1:00.00,60.00,10:03:00.00,,yes\r\n"
            "1,Kart 14,4,2:00.00,120.00,10:05:00.00,resumed,yes\r\n"
            "1,Kart 14,5,1:00.00,60.00,10:06:00.00,split,yes\r\n"
            "1,Kart 14,6,1:00.00,60.00,10:07:00.00,split,yes\r\n"
            "1,Kart 14,7,0:30.00,30.00,10:07:30.00,short,yes\r\n"
            "1,Kart 14,8,2:00.00,120.00,10:09:30.00,long,yes\r\n");
}

TEST(LapTableCsv, LapsAfterACarsFinishDoNotCount) {
  // A race of two laps: car 1 takes the chequered flag at 10:02:00 and laps once more; car 2
  // finishes at its next crossing, ten seconds behind, and laps once more too.
  std::string text = journalText({pressLine(1, 36000), pressLine(2, 36001), pressLine(1, 36060),
                                  pressLine(2, 36070), pressLine(1, 36120), pressLine(2, 36130),
                                  pressLine(1, 36180), pressLine(2, 36190)});
  const std::string practice = " practice\n";
  text.replace(text.find(practice), practice.size(), " laps 2\n");
  const Read outcome = readText(text);
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  EXPECT_EQ(lapTableCsv(outcome.run),
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:00.00,60.00,10:01:00.00,,yes\r\n"
            "1,Kart 14,2,1:00.00,60.00,10:02:00.00,,yes\r\n"
            "1,Kart 14,3,1:00.00,60.00,10:03:00.00,,no\r\n"
            "2,Blue 7,1,1:09.00,69.00,10:01:10.00,,yes\r\n"
            "2,Blue 7,2,1:00.00,60.00,10:02:10.00,,yes\r\n"
            "2,Blue 7,3,1:00.00,60.00,10:03:10.00,,no\r\n");
}

struct BadJournal {
  const char* what;
  std::string text;
  int line;
  const char* says;
};

void PrintTo(const BadJournal& bad, std::ostream* out) { *out << bad.what; }

class BadJournals : public ::testing::TestWithParam<BadJournal> {};

TEST_P(BadJournals, NameTheLine) {
  // A journal that cannot be read leaves the run it was to go into as it was.
  JournalRun run;
  run.warning = "kept";
  JournalError error;
  EXPECT_FALSE(readJournal(GetParam().text, &run, &error));
  EXPECT_EQ(run.warning, "kept");
  EXPECT_FALSE(run.model.started());
  EXPECT_EQ(error.line, GetParam().line) << error.message;
  EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
}

const std::string kStart = journalText({});

INSTANTIATE_TEST_SUITE_P(
    Table, BadJournals,
    ::testing::Values(
        BadJournal{"empty", "", 1, "not a korvelin journal"},
        BadJournal{"a report", "             LAP TIMING REPORT\r\n", 1, "not a korvelin journal"},
        BadJournal{"newer", "korvelin-journal 5\n", 1, "version 5"},
        BadJournal{"no set-up", "korvelin-journal 1\n10:00:00.00 start 36000\n", 2, "set-up"},
        BadJournal{"no start",
                   "korvelin-journal 1\n" +
                       eventLine(1, "setup",
                                 "metric 1 \"\" \"\" \"\" "
                                 "\"\" \"\" \"\" \"\" \"\"") +
                       "10:00:00.00 press 1 5\n",
                   3, "start"},
        BadJournal{"ends before start", "korvelin-journal 1\n", 1, "before its run's start"},
        BadJournal{"car 9", kStart + "10:00:10.00 press 9 36010\n", 4, "car \"9\""},
        BadJournal{"car 0", kStart + "10:00:10.00 press 0 36010\n", 4, "car \"0\""},
        BadJournal{"clock not a number", kStart + "10:00:10.00 press 1 36O10\n", 4,
                   "clock value \"36O10\""},
        BadJournal{"clock past midnight", kStart + "10:00:10.00 press 1 86400\n", 4, "clock value"},
        BadJournal{"unknown event", kStart + "10:00:10.00 lap 1 36010\n", 4, "no event \"lap\""},
        BadJournal{"no time of day", kStart + "press 1 36010\n", 4, "time of day"},
        BadJournal{"missing field", kStart + "10:00:10.00 press 1\n", 4, "takes 2 fields"},
        BadJournal{"open quote", kStart + "10:00:10.00 saved \"x\n", 4, "not closed"},
        BadJournal{"second start", kStart + "10:00:10.00 start 36010\n", 4, "one run"},
        BadJournal{"split after finish",
                   kStart + "10:00:10.00 press 1 36010\n10:00:20.00 press 1 36020\n"
                            "10:00:30.00 finish 36030\n10:00:31.00 split 1 36020\n",
                   7, "after the run was finished"},
        BadJournal{"split missing field", kStart + "10:00:10.00 split 1\n", 4, "takes 2 fields"},
        BadJournal{"press after finish",
                   kStart + "10:00:10.00 finish 36010\n10:00:11.00 press 1 36011\n", 5,
                   "after the run was finished"},
        BadJournal{"reopen without a finish", kStart + "10:00:10.00 reopen 36010\n", 4,
                   "not the run's finish"},
        BadJournal{"reopen of another finish",
                   kStart + "10:00:10.00 finish 36010\n10:00:11.00 reopen 36011\n", 5,
                   "finish at 36011, which is not the run's finish"},
        BadJournal{"reopen twice",
                   kStart + "10:00:10.00 finish 36010\n10:00:11.00 reopen 36010\n"
                            "10:00:12.00 reopen 36010\n",
                   6, "not the run's finish"},
        BadJournal{"reopen without its finish", kStart + "10:00:10.00 finish 36010\n"
                                                         "10:00:11.00 reopen\n",
                   5, "takes 1 field"},
        BadJournal{"bad track length", kStart + "10:00:10.00 track fast\n", 4, "track length"},
        BadJournal{"track length too large for a single", kStart + "10:00:10.00 track 4e38\n", 4,
                   "track length \"4e38\" is not a number"},
        BadJournal{"negative clock", kStart + "10:00:10.00 press 1 -5\n", 4, "clock value \"-5\""},
        BadJournal{"clock far past midnight", kStart + "10:00:10.00 press 1 1e9\n", 4,
                   "clock value \"1e9\""},
        BadJournal{"a bad line after comments and empty lines",
                   kStart + "# note\n\n# another\n10:00:10.00 press 9 36010\n", 7, "car \"9\""},
        BadJournal{"a bad line after CR-only line ends",
                   "korvelin-journal 1\r10:00:00.00 start 36000\r", 2, "set-up"},
        BadJournal{"after comments and empty lines",
                   kStart + "\n# the second heat\n\r\n#\n10:00:10.00 press 9 36010\n", 8,
                   "car \"9\""},
        BadJournal{"a comment before the header", "# notes\n\nkorvelin-journal 9\n", 3,
                   "version 9"},
        BadJournal{
            "bad units",
            headerLine() +
                "10:00:00.00 setup imperial 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" practice\n",
            2, "units"},
        BadJournal{"version 2 without the session",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"\n",
                   2, "takes 11 fields, the line has 10"},
        BadJournal{"an unknown session",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" qualifying\n",
                   2, "session \"qualifying\""},
        BadJournal{"a race of no time",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" time 0\n",
                   2, "seconds \"0\""},
        BadJournal{"a race of two days and a second",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" time 172801\n",
                   2, "seconds \"172801\" are not 1 to 172800"},
        BadJournal{"a race of a day in an older journal",
                   "korvelin-journal 3\n10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" time 86400\n",
                   2, "seconds \"86400\" are not 1 to 86399"},
        BadJournal{"ten thousand laps",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" laps 10000\n",
                   2, "laps \"10000\" are not 1 to 9999"},
        BadJournal{"laps without a number",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" laps\n",
                   2, "takes 12 fields"},
        BadJournal{"pit exit without an entry", kStart + "10:00:10.00 pit-out 2 36010\n", 4,
                   "car 2 is not in the pit lane"},
        BadJournal{"pit entry twice",
                   kStart + "10:00:10.00 pit-in 2 36010\n10:00:11.00 pit-in 2 36011\n", 5,
                   "car 2 is in the pit lane already"},
        BadJournal{"pit mark taken back that is not the last",
                   kStart + "10:00:10.00 pit-in 2 36010\n10:00:11.00 pit-out 2 36011\n"
                            "10:00:12.00 pit-withdraw 2 36010\n",
                   6, "pit mark of car 2 at 36010, which is not that car's last pit mark"},
        BadJournal{"pit mark taken back without one", kStart + "10:00:10.00 pit-withdraw 4 36010\n",
                   4, "not that car's last pit mark"},
        BadJournal{"pit mark after finish",
                   kStart + "10:00:10.00 finish 36010\n10:00:11.00 pit-in 1 36011\n", 5,
                   "a pit mark after the run was finished"},
        BadJournal{"pit mark for car 9", kStart + "10:00:10.00 pit-in 9 36010\n", 4, "car \"9\""},
        BadJournal{"pit mark without its clock", kStart + "10:00:10.00 pit-in 1\n", 4,
                   "takes 2 fields"},
        BadJournal{"live without a port", kStart + "10:00:10.00 live\n", 4, "takes 2 fields"},
        BadJournal{"live on port 0", kStart + "10:00:10.00 live 0\n", 4, "port \"0\""},
        BadJournal{"live past the last port", kStart + "10:00:10.00 live 65536\n", 4,
                   "port \"65536\""},
        BadJournal{"live feed not a number", kStart + "10:00:10.00 live 8080 5e4\n", 4,
                   "port \"5e4\""},
        BadJournal{"live with three ports", kStart + "10:00:10.00 live 1 2 3\n", 4,
                   "takes 2 fields"},
        BadJournal{"practice with a number",
                   headerLine() + "10:00:00.00 setup metric 1 \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\" practice 5\n",
                   2, "takes 11 fields"}));

TEST(ReadJournal, TheLastLiveLineGivesThePortsAndChangesNoLap) {
  const Read none = readText(journalText({pressLine(1, 36010)}));
  ASSERT_TRUE(none.ok);
  EXPECT_FALSE(none.run.livePort);
  EXPECT_FALSE(none.run.feedPort);

  const Read page = readText(journalText({lineOf(36001, event::kLive, "8080"), pressLine(1, 36010)}));
  ASSERT_TRUE(page.ok) << page.error.message;
  EXPECT_EQ(page.run.livePort, 8080);
  EXPECT_FALSE(page.run.feedPort);
  EXPECT_EQ(page.run.model.car(1).presses().size(), 1u);

  // A resume on other ports writes the line again: the last one counts, feed or not.
  const Read again = readText(journalText({lineOf(36001, event::kLive, "8080 50000"),
                                           lineOf(36100, event::kResumed, ""),
                                           lineOf(36101, event::kLive, "41234")}));
  ASSERT_TRUE(again.ok) << again.error.message;
  EXPECT_EQ(again.run.livePort, 41234);
  EXPECT_FALSE(again.run.feedPort);
  const Read both = readText(journalText({lineOf(36001, event::kLive, "1 65535")}));
  ASSERT_TRUE(both.ok) << both.error.message;
  EXPECT_EQ(both.run.livePort, 1);
  EXPECT_EQ(both.run.feedPort, 65535);
}

TEST(ReadSetUpFields, ReadsWhatTheSetUpLineHolds) {
  run::SetUp setUp;
  setUp.units = run::Units::kEnglish;
  setUp.trackLength = 0.75f;
  setUp.identifiers[0] = "Kart 14     ";
  setUp.identifiers[3] = "Red \"9\"     ";
  setUp.session = run::Session{run::SessionKind::kLapRace, 0, 15};
  const std::optional<run::SetUp> read = readSetUpFields(setUpFields(setUp));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->units, run::Units::kEnglish);
  EXPECT_EQ(read->trackLength, 0.75f);
  EXPECT_EQ(read->identifier(1), "Kart 14     ");
  EXPECT_EQ(read->identifier(4), "Red \"9\"     ");
  EXPECT_EQ(read->session.kind, run::SessionKind::kLapRace);
  EXPECT_EQ(read->session.laps, 15);
  // What was read writes itself back the same.
  EXPECT_EQ(setUpFields(*readSetUpFields(setUpFields(*read))), setUpFields(*read));
  EXPECT_FALSE(readSetUpFields("metric 1 practice"));
  EXPECT_FALSE(readSetUpFields(""));
}

TEST(ReadJournal, TheReportAndTheCsvAreTheSameForEverySession) {
  // The same presses in a practice journal of version 1 and in races of version 2, car 1
  // pressed on after the chequered flag of the races: the report and the CSV count every
  // press whatever the session, and only the CSV's last column tells which laps count.
  const std::string identifiers = " \"Kart 14     \" \"\" \"\" \"\" \"\" \"\" \"\" \"\"";
  const std::string events = "\n10:00:00.00 start 36000\n" + pressLine(1, 36001) + "\n" +
                             pressLine(2, 36002) + "\n" + pressLine(1, 36061.5f) + "\n" +
                             pressLine(1, 36122.25f) + "\n" + pressLine(2, 36125) + "\n" +
                             pressLine(1, 36183) + "\n";
  std::vector<std::string> reports;
  std::vector<std::string> csvs;
  for (const char* version : {"1\n10:00:00.00 setup metric 1", "2\n10:00:00.00 setup metric 1"}) {
    for (const char* session : {"", " laps 2", " time 60", " practice"}) {
      if ((version[0] == '1') != (session[0] == '\0')) continue;
      const Read outcome =
          readText(std::string("korvelin-journal ") + version + identifiers + session + events);
      ASSERT_TRUE(outcome.ok) << outcome.error.message;
      reports.push_back(report::reportText(outcome.run.model));
      csvs.push_back(lapTableCsv(outcome.run));
    }
  }
  ASSERT_EQ(reports.size(), 4u);
  // Whether each row's lap counts: version 1's practice, the lap race (car 1's third lap is
  // after its flag), the race of a minute (its first lap took the flag), version 2's practice.
  const char* counts[] = {"yes yes yes yes", "yes yes no yes", "yes no no yes", "yes yes yes yes"};
  const auto withoutCounts = [](const std::string& csv) {
    return std::regex_replace(csv, std::regex(",(yes|no)\r\n"), "\r\n");
  };
  const auto countsOf = [](const std::string& csv) {
    std::string words;
    const std::regex last(",(yes|no)\r\n");
    for (auto it = std::sregex_iterator(csv.begin(), csv.end(), last); it != std::sregex_iterator(); ++it)
      words += (words.empty() ? "" : " ") + (*it)[1].str();
    return words;
  };
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i], reports[0]);
    EXPECT_EQ(withoutCounts(csvs[i]), withoutCounts(csvs[0]));
    EXPECT_EQ(countsOf(csvs[i]), counts[i]) << csvs[i];
  }
  EXPECT_NE(csvs[0].find("1,Kart 14,3,"), std::string::npos) << csvs[0];
}

TEST(ReadJournal, TheSessionOfEachVersion) {
  const std::string identifiers = " \"\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"";
  const struct {
    std::string header;
    std::string session;
    run::Session expected;
  } cases[] = {
      {"korvelin-journal 1", "", run::Session{}},
      {"korvelin-journal 2", " practice", run::Session{}},
      {"korvelin-journal 2", " time 1200", {run::SessionKind::kTimedRace, 1200, 0}},
      {"korvelin-journal 2", " laps 15", {run::SessionKind::kLapRace, 0, 15}},
      // The longest races the command line takes; 3 hours has more seconds than a race laps.
      {"korvelin-journal 2", " time 10800", {run::SessionKind::kTimedRace, 10800, 0}},
      {"korvelin-journal 2", " time 86399", {run::SessionKind::kTimedRace, 86399, 0}},
      // The current version holds races of up to 48 hours.
      {"korvelin-journal 4", " time 86400", {run::SessionKind::kTimedRace, 86400, 0}},
      {"korvelin-journal 4", " time 172800", {run::SessionKind::kTimedRace, 172800, 0}},
      {"korvelin-journal 2", " laps 9999", {run::SessionKind::kLapRace, 0, 9999}},
  };
  for (const auto& c : cases) {
    const std::string text = c.header + "\n10:00:00.00 setup metric 1" + identifiers + c.session +
                             "\n10:00:00.00 start 36000\n";
    const Read outcome = readText(text);
    ASSERT_TRUE(outcome.ok) << text << outcome.error.message;
    EXPECT_EQ(outcome.run.model.setUp().session, c.expected) << text;
  }
  EXPECT_EQ(sessionFields({run::SessionKind::kTimedRace, 1200, 0}), "time 1200");
  EXPECT_EQ(sessionFields({run::SessionKind::kLapRace, 0, 15}), "laps 15");
  EXPECT_EQ(sessionFields({}), "practice");
}

TEST(LapTableCsv, OneRowPerLapWithTheReportsTimes) {
  const Read outcome = readText(
      journalText({pressLine(1, 36000.5f), pressLine(1, 36072.84f), pressLine(1, 36143.39f),
                   pressLine(2, 36001), pressLine(2, 36662),
                   "10:02:20.00 name 2 \"Bl\\x81, \\\"7\\\"\\x00 \"", pressLine(7, 36005)}));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  const std::string csv = lapTableCsv(outcome.run);
  EXPECT_EQ(csv,
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "1,Kart 14,1,1:12.34,72.34,10:01:12.84,,yes\r\n"
            "1,Kart 14,2,1:10.55,70.55,10:02:23.39,,yes\r\n"
            "2,\"Bl\xC3\xBC, \"\"7\"\"\",1,11:01.00,661.00,10:11:02.00,,yes\r\n");

  // The lap times are the report's own lap lines.
  const std::string report = report::reportText(outcome.run.model);
  EXPECT_NE(report.find("  1   1:12.339      1  11:01.000"), std::string::npos) << report;
}

TEST(LapTableCsv, QuotesAnIdentifierWithAQuoteAndNoComma) {
  const Read outcome = readText(
      journalText({"10:00:01.00 name 3 \"K\\\"9\"", pressLine(3, 36010), pressLine(3, 36070)}));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  EXPECT_EQ(lapTableCsv(outcome.run),
            "car,identifier,lap,lap_time,seconds,time_of_day,mark,counts\r\n"
            "3,\"K\"\"9\",1,1:00.00,60.00,10:01:10.00,,yes\r\n");
}

TEST(LapTableCsv, AnIdentifierThatReadsAsAFormulaIsWrittenAsText) {
  // Each car's identifier and its field in the table, as a spreadsheet must take it.
  struct Case {
    const char* journaled;  // the quoted field of the name line
    const char* field;      // the identifier's field in the CSV
  };
  const Case cases[] = {
      {"\"=cmd|' /C x\"", "\"'=cmd|' /C x\""},  // identifiers hold 12 characters
      {"\"+1\"", "\"'+1\""},
      {"\"-5 Blue\"", "\"'-5 Blue\""},
      {"\"@SUM(A1)\"", "\"'@SUM(A1)\""},
      {"\"=A1,\\\"x\\\"\"", "\"'=A1,\"\"x\"\"\""},  // a comma and quotes besides
      {"\"Kart=1-@\"", "Kart=1-@"},                      // only the first character counts
      {"\"'=A1\"", "'=A1"},                              // already text to a spreadsheet
  };
  std::vector<std::string> lines;
  int car = 0;
  for (const Case& c : cases) {
    ++car;
    lines.push_back("10:00:01.00 name " + std::to_string(car) + " " + c.journaled);
    lines.push_back(pressLine(car, 36010));
    lines.push_back(pressLine(car, 36070));
  }
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.line << ": " << outcome.error.message;
  const std::string csv = lapTableCsv(outcome.run);
  car = 0;
  for (const Case& c : cases) {
    ++car;
    const std::string row = "\r\n" + std::to_string(car) + "," + c.field + ",1,";
    EXPECT_NE(csv.find(row), std::string::npos) << c.journaled << " in\n" << csv;
  }
}

TEST(ReadJournal, TwentyThousandWithdrawalsEachTakeBackTheirPress) {
  // Presses and withdrawals alternating, as a long day of corrections would give them; each
  // withdrawal must find the press it names as the car's last. How the time of this replay
  // grows with the presses is measured by korvelin_bench (BM_ReadJournalWithdrawals).
  constexpr int kPresses = 20000;
  std::vector<std::string> lines;
  for (int i = 0; i < kPresses; ++i) {
    const auto clock = static_cast<float>(36001 + i);
    lines.push_back(pressLine(1, clock));
    lines.push_back(pressLine(1, clock + 0.5f));
    lines.push_back(withdrawLine(1, clock + 0.5f));
  }
  const Read outcome = readText(journalText(lines));
  ASSERT_TRUE(outcome.ok) << outcome.error.message;
  const run::Car& car = outcome.run.model.car(1);
  EXPECT_EQ(car.presses().size(), static_cast<std::size_t>(kPresses));
  ASSERT_EQ(car.lapCount(), kPresses - 1);
  for (const run::Lap& lap : car.laps()) EXPECT_EQ(lap.seconds, 1.0f);
}

}  // namespace
}  // namespace korvelin::journal
