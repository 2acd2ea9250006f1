/*
 * Tests the queue, the announcer and the reading of the choice as plain data, without a voice.
 * Queue cases are lists of timed steps that play runs through a fresh SpeechQueue, and the phrases
 * taken are compared. Announcer cases change a RunModel and compare what next returns. Since next
 * gives the news since the call before it, each call also sets the starting point for the one
 * after, and their order matters.
 */
#include "speak/speech_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "speak/events.hpp"

namespace korvelin::speak {

// GoogleTest finds this by argument-dependent lookup for its failure messages, so it stands in the
// namespace of Event and not in the unnamed one below.
void PrintTo(const Event& event, std::ostream* out) {
  *out << "{kind " << static_cast<int>(event.kind) << ", car " << event.car << ", clock " << event.clock
       << ", lap " << event.lap << ", number " << event.number << "}";
}

namespace {

// The lap defaults to a minute; the queue never reads it, so only the announcer's cases give their
// own.
Event press(int car, float clock, run::Hundredths lap = 6000) { return {Kind::kPress, car, clock, lap}; }

// What the queue says, phrase by phrase, when steps are pushed and then taken at their times.
struct Step {
  double at;            ///< seconds
  std::optional<Event> push;  ///< none: take a phrase
  bool spoken = true;
};

// Runs the steps in their listed order against one new queue. A take that finds nothing adds no
// entry, so the result can be shorter than the number of takes: a lone take gives an empty list.
std::vector<std::vector<Event>> play(const std::vector<Step>& steps, double maxWait = 3.0) {
  SpeechQueue queue(maxWait);
  std::vector<std::vector<Event>> said;
  for (const Step& step : steps) {
    if (step.push) {
      queue.push(*step.push, step.at, step.spoken);
    } else if (auto phrase = queue.take(step.at)) {
      said.push_back(*phrase);
    }
  }
  return said;
}

TEST(SpeechQueue, DropsMergesAndPutsTheFlagFirst) {
  const Event white{Kind::kWhiteFlag};
  const Event chequered{Kind::kChequered, 3};
  const Event finish3{Kind::kFinish, 3, 300, 0, 1};
  const Event finish5{Kind::kFinish, 5, 301, 0, 2};
  // Its clock is what ties it to a press: 100 takes out press(3, 100) and leaves press(3, 160)
  // waiting.
  const Event withdrawn3{Kind::kWithdrawn, 3, 100};
  // The second take after the burst of eight shows that the first emptied the queue. In the limit
  // case car three's press has waited 3.5 s at the first take, above the limit of 3, and is
  // dropped, while car five's is 0.1 s old at the second and is said.
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::vector<Event>> said;
  } cases[] = {
      {"one press", {{0, press(3, 100)}, {0.01, {}}}, {{press(3, 100)}}},
      {"a burst of eight cars is one phrase",
       {{0, press(1, 100)}, {0, press(2, 100.1f)}, {0, press(3, 100.2f)}, {0, press(4, 100.3f)},
        {0, press(5, 100.4f)}, {0, press(6, 100.5f)}, {0, press(7, 100.6f)}, {0, press(8, 100.7f)},
        {0.1, {}}, {0.2, {}}},
       {{press(1, 100), press(2, 100.1f), press(3, 100.2f), press(4, 100.3f), press(5, 100.4f),
         press(6, 100.5f), press(7, 100.6f), press(8, 100.7f)}}},
      {"a car that crosses again drops its waiting press",
       {{0, press(3, 100)}, {0, press(5, 101)}, {0, press(3, 160)}, {0.1, {}}},
       {{press(5, 101), press(3, 160)}}},
      {"a press waiting longer than the limit is dropped",
       {{0, press(3, 100)}, {3.5, {}}, {3.6, press(5, 103)}, {3.7, {}}}, {{press(5, 103)}}},
      {"a withdrawal while its press waits: the press is never read",
       {{0, press(3, 100)}, {0, press(5, 100.5f)}, {0.1, withdrawn3}, {0.2, {}}, {0.3, {}}},
       {{press(5, 100.5f)}, {withdrawn3}}},
      {"a withdrawal not to be said still takes its press out",
       {{0, press(3, 100)}, {0.1, withdrawn3, false}, {0.2, {}}}, {}},
      {"a withdrawal of another press leaves this one",
       {{0, press(3, 160)}, {0.1, withdrawn3}, {0.2, {}}, {0.3, {}}},
       {{press(3, 160)}, {withdrawn3}}},
      {"a flag during a burst goes first",
       {{0, press(1, 100)}, {0, press(2, 100.1f)}, {0, white}, {0, press(4, 100.3f)}, {0.1, {}}, {0.2, {}}},
       {{white}, {press(1, 100), press(2, 100.1f), press(4, 100.3f)}}},
      {"the chequered flag, then the finishes as one phrase, then the presses",
       {{0, press(2, 299)}, {0, chequered}, {0, finish3}, {0, finish5}, {0.1, {}}, {0.2, {}}, {0.3, {}}},
       {{chequered}, {finish3, finish5}, {press(2, 299)}}},
      {"a flag is never dropped for its wait",
       {{0, white}, {10, {}}}, {{white}}},
      {"nothing waits: nothing said", {{0, {}}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(play(c.steps), c.said) << c.name;
}

TEST(Announcer, FindsPressesCorrectionsFlagsAndFinishes) {
  run::RunModel run;
  // Two laps in all, so the leader's first full lap already brings the white flag.
  run.chooseSession({run::SessionKind::kLapRace, 0, 2});
  Announcer announcer;
  EXPECT_TRUE(announcer.next(run).empty());
  run.start(1000);
  run.press(3, 1001);
  run.press(5, 1002);
  // The press that starts a car's first lap has no time to tell, so its lap is 0.
  EXPECT_EQ(announcer.next(run), (std::vector<Event>{press(3, 1001, 0), press(5, 1002, 0)}));
  run.press(3, 1061.24f);
  // Car three's first lap, 60.24 s, makes it the leader with one lap to go: the white flag.
  EXPECT_EQ(announcer.next(run),
            (std::vector<Event>{press(3, 1061.24f, 6024), {Kind::kWhiteFlag}, {Kind::kLeader, 3}}));
  // The withdrawal also undoes the flag and the lead: both are expected again after the next
  // press, whose lap is 1061.5 - 1001 = 60.5 s.
  run.withdraw(3);
  EXPECT_EQ(announcer.next(run), (std::vector<Event>{{Kind::kWithdrawn, 3, 1061.24f}}));
  run.press(3, 1061.5f);
  EXPECT_EQ(announcer.next(run),
            (std::vector<Event>{press(3, 1061.5f, 6050), {Kind::kWhiteFlag}, {Kind::kLeader, 3}}));
  run.press(3, 1121.5f);
  const std::vector<Event> events = announcer.next(run);
  // Stops the test when events are missing, so that events[0] is not read from an empty list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], press(3, 1121.5f, 6000));
  // Car three's second lap was its last: the chequered flag, and its finish first.
  EXPECT_NE(std::find(events.begin(), events.end(), Event{Kind::kChequered, 3}), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), Event{Kind::kFinish, 3, 1121.5f, 0, 1}), events.end());
  run.split(3);
  // The split carries the clock of the crossing that ended the lap, 1121.5, not that of a
  // midpoint.
  EXPECT_EQ(announcer.next(run).front(), (Event{Kind::kSplit, 3, 1121.5f}));
}

// What one look finds when the journal took in several operations since the last: the events
// that a look after each of them would have found, in the same order.
TEST(Announcer, FindsInOneLookWhatALookAfterEachWouldFind) {
  using Ops = std::function<void(run::RunModel&)>;
  // 1061 is the end of the one full lap that each case starts with, begun at 1001.
  const Event split3{Kind::kSplit, 3, 1061};
  // Where car five's press at 1100 is made before the split, split3 with its clock of 1061 is
  // still expected first. A press withdrawn within the same chunk leaves no news at all.
  const struct {
    const char* name;
    Ops chunk;
    std::vector<Event> events;
  } cases[] = {
      {"a split", [](run::RunModel& r) { r.split(3); }, {split3}},
      {"a half split again", [](run::RunModel& r) { r.split(3); r.split(3); }, {split3, split3}},
      {"a press, then the split of its lap",
       [](run::RunModel& r) { r.press(3, 1121); r.split(3); },
       {press(3, 1121, 6000), {Kind::kSplit, 3, 1121}}},
      {"a split, then the car crosses",
       [](run::RunModel& r) { r.split(3); r.press(3, 1121); }, {split3, press(3, 1121, 6000)}},
      {"a press split twice",
       [](run::RunModel& r) { r.press(3, 1121); r.split(3); r.split(3); },
       {press(3, 1121, 6000), {Kind::kSplit, 3, 1121}, {Kind::kSplit, 3, 1121}}},
      {"two laps of the same time, each pressed and split",
       [](run::RunModel& r) { r.press(3, 1121); r.split(3); r.press(3, 1181); r.split(3); },
       {press(3, 1121, 6000), {Kind::kSplit, 3, 1121}, press(3, 1181, 6000), {Kind::kSplit, 3, 1181}}},
      {"a press of another car beside a split",
       [](run::RunModel& r) { r.press(5, 1100); r.split(3); }, {split3, press(5, 1100, 0)}},
      {"a withdrawal, then the press again",
       [](run::RunModel& r) { r.withdraw(3); r.press(3, 1062); },
       {{Kind::kWithdrawn, 3, 1061}, press(3, 1062, 6100)}},
      {"a press, then its withdrawal", [](run::RunModel& r) { r.press(3, 1121); r.withdraw(3); }, {}},
      {"the split's midpoint taken back: a withdrawal and a split",
       [](run::RunModel& r) { r.split(3); r.withdraw(3); },
       {split3, {Kind::kWithdrawn, 3, 1061}}},
  };
  for (const auto& c : cases) {
    run::RunModel run;
    run.start(1000);
    run.press(3, 1001);
    run.press(3, 1061);
    Announcer announcer;
    // Uses up the news of the two presses above, so the next call returns only what the chunk did.
    announcer.next(run);
    c.chunk(run);
    EXPECT_EQ(announcer.next(run), c.events) << c.name;
  }
}

TEST(Choice, ReadsTheWordsAndHowOftenThePositionsAreRead) {
  struct Case {
    const char* text;
    bool positions;
    int every;
  };
  // Five laps is the default and stands even when positions are not chosen; 99 is the highest
  // number taken, as 100 is refused below.
  for (const Case& c : {Case{"", false, 5}, Case{"positions", true, 5}, Case{"presses,positions:2", true, 2},
                        Case{"positions:99,flags", true, 99}}) {
    std::string error;
    const std::optional<Choice> choice = readChoice(c.text, &error);
    ASSERT_TRUE(choice) << c.text << ": " << error;
    EXPECT_EQ(choice->positions, c.positions) << c.text;
    EXPECT_EQ(choice->positionsEvery, c.every) << c.text;
  }
  // These lie around the range of 1 to 99: no number, the neighbours 0 and 100, letters in or
  // after the number, a minus sign. The last is a word that is no choice.
  for (const char* wrong : {"positions:", "positions:0", "positions:100", "positions:x", "positions:3x",
                            "positions:-1", "laps"}) {
    std::string error;
    EXPECT_FALSE(readChoice(wrong, &error)) << wrong;
    EXPECT_FALSE(error.empty()) << wrong;
  }
}

TEST(Announcer, ReadsThePositionsEveryNLapsOfTheLeader) {
  run::RunModel run;
  run.chooseSession({run::SessionKind::kLapRace, 0, 10});
  Announcer announcer(2);
  announcer.next(run);
  run.start(1000);
  std::vector<int> readAt;
  for (int lap = 1; lap <= 5; ++lap) {
    // Each car's first crossing only starts its first lap, so five rounds make four laps: the
    // leader has 2 after the third round and 4 after the fifth.
    run.press(1, 1000 + 60.0f * static_cast<float>(lap));
    run.press(2, 1001 + 60.0f * static_cast<float>(lap));
    for (const Event& event : announcer.next(run)) {
      if (event.kind == Kind::kPositions) readAt.push_back(event.number);
    }
  }
  EXPECT_EQ(readAt, (std::vector<int>{2, 4}));
}

}  // namespace
}  // namespace korvelin::speak
