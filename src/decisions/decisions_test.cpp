/*
 * Exercises the decisions model from its text form inwards and then at its edges. A sample file is
 * parsed through readOrFail and asked for its effects, then written back line by line and parsed
 * again, so reader and writer are held to the same format. After that, add and readDecisions are
 * given tables of input to refuse, matched by a fragment of the message rather than its full
 * wording. The later tests build their own decisions, so no state passes from one test to the
 * next.
 */
#include "decisions/decisions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvelin::decisions {
namespace {

// Decision 4 disqualifies car 3 and decision 6 takes that back. The note and the empty line carry
// no number, so the count goes on at 3 after them. The last string has no line end, which is what
// makes decision 8 unfinished. The accented letter is given as its two UTF-8 bytes; the blank
// after \xA9 ends the escape, which would otherwise take in any hex digit that followed.
constexpr std::string_view kFile =
    "korvelin-decisions 1\n"
    "1 10:32:05 penalty 3 +10 Unsafe release\n"
    "2 10:40:00 penalty 5 -1 Short cut at the hairpin\n"
    "# race control's own note\n"
    "\n"
    "3 10:41:00 penalty 2 stop-go\n"
    "4 10:42:00 penalty 3 dsq Dangerous driving\n"
    "5 10:50:00 driver 3 2 Chlo\xC3\xA9 Martin\n"
    "6 10:51:00 withdraw 4\n"
    "7 10:52:00 penalty 3 +5 Track limits\n"
    "8 10:53:00 driver 3 2 Chlo\xC3\xA9 Marti";  // still being written

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and cannot stand in a function
// that returns one. A failed reading is reported with its line, and the test goes on with whatever
// decisions holds.
Decisions readOrFail(std::string_view text) {
  Decisions decisions;
  DecisionsError error;
  EXPECT_TRUE(readDecisions(text, &decisions, &error)) << error.line << ": " << error.message;
  return decisions;
}

TEST(Decisions, AFileReadsBackAsItsDecisionsInForce) {
  const Decisions decisions = readOrFail(kFile);
  ASSERT_EQ(decisions.all().size(), 7u) << "the last line is still being written";
  EXPECT_EQ(decisions.nextNumber(), 8);
  // Car 3: +10 and +5, its disqualification taken back.
  EXPECT_EQ(decisions.secondsAdded(3), 15);
  // Decision 4 is still listed in all(), but a withdrawn decision has no effect on what the
  // queries answer.
  EXPECT_FALSE(decisions.disqualified(3));
  EXPECT_TRUE(decisions.withdrawn(4));
  // Two are left of car 3's three penalties, 1 and 7. The assertion stops the test here if not,
  // since the next line reads index 1.
  ASSERT_EQ(decisions.penaltiesOf(3).size(), 2u);
  EXPECT_EQ(decisions.penaltiesOf(3)[1]->text, "Track limits");
  EXPECT_EQ(decisions.lapsDeducted(5), 1);
  EXPECT_EQ(decisions.stopGos(2), 1);
  EXPECT_EQ(decisions.secondsAdded(2), 0);
  // An empty optional compares unequal to the name, so a missing driver fails the check instead of
  // being dereferenced.
  EXPECT_EQ(decisions.driverOf(3, 2), "Chlo\xC3\xA9 Martin");
  EXPECT_FALSE(decisions.driverOf(3, 1));
  EXPECT_TRUE(decisions.penaltiesOf(1).empty());
}

// The rewritten file lacks the note, the empty line and the unfinished line, yet must give equal
// decisions; the defaulted comparison covers every field, the time of day included.
TEST(Decisions, EveryDecisionWritesTheLineItIsReadFrom) {
  const Decisions decisions = readOrFail(kFile);
  std::string written = headerLine();
  for (const Decision& d : decisions.all()) written += decisionLine(d);
  const Decisions again = readOrFail(written);
  EXPECT_EQ(again.all(), decisions.all());
  // Index 2 is decision 3. With an empty reason the line ends right after the penalty's word, with
  // no blank left over.
  EXPECT_EQ(decisionLine(decisions.all()[2]), "3 10:41:00 penalty 2 stop-go\n");
}

TEST(Decisions, AWithdrawalTakesBackOnlyWhatIsInForce) {
  Decisions decisions;
  std::string error;
  // The initialisers follow Decision's order: number, time, kind, car, seconds, laps, stint,
  // withdraws, text. An empty time is accepted by add, while a malformed one is refused further
  // down.
  ASSERT_TRUE(decisions.add({1, "", Kind::kTimePenalty, 4, 30, 0, 0, 0, "Blocking"}, &error));
  ASSERT_TRUE(decisions.add({2, "", Kind::kDriver, 4, 0, 0, 1, 0, "Ann"}, &error));
  ASSERT_TRUE(decisions.add({3, "", Kind::kDriver, 4, 0, 0, 1, 0, "Anna"}, &error));
  EXPECT_EQ(decisions.driverOf(4, 1), "Anna");
  ASSERT_TRUE(decisions.add({4, "", Kind::kWithdrawal, 0, 0, 0, 0, 3, ""}, &error));
  EXPECT_EQ(decisions.driverOf(4, 1), "Ann") << "the correction before it stands again";
  struct Case {
    Decision decision;
    std::string_view says;
  };
  // A refused decision takes no number, so the next stays 5 and each case carries it, except the
  // one that tests the number itself.
  const Case refused[] = {
      {{5, "", Kind::kWithdrawal, 0, 0, 0, 0, 3, ""}, "withdrawn already"},
      {{5, "", Kind::kWithdrawal, 0, 0, 0, 0, 4, ""}, "itself a withdrawal"},
      {{5, "", Kind::kWithdrawal, 0, 0, 0, 0, 5, ""}, "no decision 5"},
      {{5, "", Kind::kWithdrawal, 0, 0, 0, 0, 0, ""}, "no decision 0"},
      {{6, "", Kind::kTimePenalty, 4, 5, 0, 0, 0, ""}, "not the next one (5)"},
      {{5, "", Kind::kTimePenalty, 9, 5, 0, 0, 0, ""}, "car 9"},
      {{5, "", Kind::kTimePenalty, 1, 0, 0, 0, 0, ""}, "1 to 86399 seconds"},
      {{5, "", Kind::kLapPenalty, 1, 0, 0, 0, 0, ""}, "1 to 9999 laps"},
      {{5, "", Kind::kDriver, 1, 0, 0, 0, 0, "Bo"}, "stint"},
      {{5, "", Kind::kDriver, 1, 0, 0, 1, 0, ""}, "name is empty"},
      {{5, "", Kind::kStopGo, 1, 0, 0, 0, 0, "two\nlines"}, "one line"},
      {{5, "", Kind::kStopGo, 1, 0, 0, 0, 0, std::string(201, 'x')}, "200 bytes"},
      {{5, "", Kind::kStopGo, 1, 0, 0, 0, 0, "trailing "}, "blanks"},
      {{5, "10:00", Kind::kStopGo, 1, 0, 0, 0, 0, ""}, "HH:MM:SS"},
  };
  // All cases go to the same decisions object; one accepted by mistake would use up number 5 and
  // upset those after it.
  for (const Case& c : refused) {
    std::string why;
    EXPECT_FALSE(decisions.add(c.decision, &why)) << c.says;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  EXPECT_EQ(decisions.all().size(), 4u);
  EXPECT_EQ(decisions.secondsAdded(4), 30);
}

TEST(Decisions, PenaltyWords) {
  struct Case {
    std::string_view word;
    std::optional<Penalty> penalty;
  };
  // The ranges are tried at both sides of their ends: 86399 seconds is read and 86400 is not, and
  // zero is refused for seconds and laps alike. A leading zero, a missing sign and capitals are
  // refused too.
  const Case cases[] = {
      {"+10", Penalty{Kind::kTimePenalty, 10, 0}},  {"-2", Penalty{Kind::kLapPenalty, 0, 2}},
      {"stop-go", Penalty{Kind::kStopGo, 0, 0}},    {"dsq", Penalty{Kind::kDisqualification, 0, 0}},
      {"+86399", Penalty{Kind::kTimePenalty, 86399, 0}},
      {"+86400", std::nullopt}, {"+0", std::nullopt}, {"-0", std::nullopt}, {"+05", std::nullopt},
      {"10", std::nullopt},     {"+", std::nullopt},  {"-1.5", std::nullopt}, {"DSQ", std::nullopt},
      {"", std::nullopt},       {"-10000", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Penalty> read = readPenalty(c.word);
    // Once both sides agree on having a value, the comparisons below can dereference them; when
    // both are empty there is nothing left to compare.
    ASSERT_EQ(read.has_value(), c.penalty.has_value()) << c.word;
    if (!read) continue;
    EXPECT_EQ(read->kind, c.penalty->kind) << c.word;
    EXPECT_EQ(read->seconds, c.penalty->seconds) << c.word;
    EXPECT_EQ(read->laps, c.penalty->laps) << c.word;
  }
}

TEST(Decisions, ABadLineIsNamed) {
  struct Case {
    std::string_view text;
    int line;
    std::string_view says;
  };
  const std::string h = headerLine();
  const Case cases[] = {
      {"korvelin-journal 4\n", 1, "not a decisions file"},
      {"korvelin-decisions 2\n", 1, "newer than this program reads (1)"},
      {"korvelin-decisions x\n", 1, "version"},
      {"korvelin-decisions 1\n1 10:00:00 penalty 9 +5\n", 2, "car \"9\""},
      {"korvelin-decisions 1\n1 10:00:00 penalty 1 +5s\n", 2, "+SECONDS"},
      {"korvelin-decisions 1\n2 10:00:00 penalty 1 +5\n", 2, "not the next one (1)"},
      {"korvelin-decisions 1\n1 10:00 penalty 1 +5\n", 2, "HH:MM:SS"},
      {"korvelin-decisions 1\n1 10:00:00 fine 1 50\n", 2, "no decision \"fine\""},
      {"korvelin-decisions 1\n1 10:00:00 withdraw 1\n", 2, "no decision 1"},
      {"korvelin-decisions 1\n1 10:00:00 penalty 1 +5\n2 10:00:00 withdraw 1 now\n", 3,
       "one decision"},
      {"korvelin-decisions 1\n1 10:00:00 driver 1 0 Bo\n", 2, "stint"},
  };
  for (const Case& c : cases) {
    Decisions decisions;
    DecisionsError error;
    EXPECT_FALSE(readDecisions(c.text, &decisions, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << ": " << error.message;
  }
  // No file yet, or only its header: no decision.
  EXPECT_TRUE(readOrFail("").all().empty());
  EXPECT_TRUE(readOrFail(h).all().empty());
}

// A ".txt" ending is replaced; a path without one, as in the second case, gets the ending
// appended.
TEST(Decisions, TheFileStandsBesideTheJournal) {
  EXPECT_EQ(decisionsPath("korvelin-journal-20261225-100000.txt"),
            "korvelin-journal-20261225-100000.decisions.txt");
  EXPECT_EQ(decisionsPath("/races/heat 1"), "/races/heat 1.decisions.txt");
}

}  // namespace
}  // namespace korvelin::decisions
