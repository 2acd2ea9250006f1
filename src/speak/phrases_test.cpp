/*
 * Checks the English wording against fixed sentences: first numbers and lap times alone, then
 * whole announcements made by say, from a single event to a burst of eight presses. Events are
 * given as bare value lists, so the cases rely on the field order kind, car, clock, lap, number,
 * cars.
 */
#include "speak/phrases.hpp"

#include <gtest/gtest.h>

namespace korvelin::speak {
namespace {

TEST(Phrases, NumbersAndLapTimesAsATimekeeperSaysThem) {
  const struct {
    run::Hundredths lap;
    const char* words;
  } cases[] = {
      {5824, "fifty-eight two"},        // the hundredth cut, not rounded
      {5899, "fifty-eight nine"},
      {4000, "forty zero"},
      {913, "nine one"},
      {6000, "one oh zero zero"},
      {6470, "one oh four seven"},
      {7515, "one fifteen one"},
      {72345, "twelve oh three four"},
  };
  // The lap is printed on failure, since the two texts alone do not show which hundredths went in.
  for (const auto& c : cases) EXPECT_EQ(lapWords(english(), c.lap), c.words) << c.lap;
  EXPECT_EQ(numberWords(english(), 0), "zero");
  EXPECT_EQ(numberWords(english(), 19), "nineteen");
  EXPECT_EQ(numberWords(english(), 20), "twenty");
  // 101 and 340 go through the hundreds, with a unit left over in one and whole tens in the other.
  EXPECT_EQ(numberWords(english(), 101), "one hundred one");
  EXPECT_EQ(numberWords(english(), 340), "three hundred forty");
}

TEST(Phrases, EachAnnouncement) {
  run::SetUp setUp;
  // Cars count from 1 and the names from 0, so index 4 is car five. The blanks on both sides must
  // be gone from the spoken name.
  setUp.identifiers[4] = std::string("  Blue Team ") ;
  setUp.identifiers[4].resize(run::kIdentifierLength, ' ');
  // The first byte is above 0x7f, so carWords gives car seven its number instead; the escape ends
  // at q, which is no hex digit.
  setUp.identifiers[6] = std::string("\x81quipe      ");
  const struct {
    std::vector<Event> events;
    const char* words;
  } cases[] = {
      {{{Kind::kPress, 3, 100, 5824}}, "car three, fifty-eight two"},
      {{{Kind::kPress, 3, 100, 0}}, "car three"},  // the press that starts the first lap
      {{{Kind::kPress, 5, 100, 6012}}, "Blue Team, one oh zero one"},
      {{{Kind::kPress, 7, 100, 6012}}, "car seven, one oh zero one"},  // a name the voice cannot read
      {{{Kind::kWithdrawn, 3, 100}}, "car three: last lap taken back"},
      {{{Kind::kSplit, 3, 100}}, "car three: lap split"},
      {{{Kind::kWhiteFlag}}, "white flag, last lap"},
      {{{Kind::kLapsToGo, 0, 0, 0, 3}}, "three laps to go"},
      {{{Kind::kChequered, 2}}, "chequered flag, car two wins"},
      {{{Kind::kFinish, 2, 0, 0, 1}, {Kind::kFinish, 5, 0, 0, 2}},
       "car two finishes first; Blue Team finishes second"},
      {{{Kind::kLeader, 8}}, "car eight leads"},
      {{{Kind::kPositions, 0, 0, 0, 10, {3, 5, 1}}}, "after ten laps: car three, Blue Team, car one"},
      {{{Kind::kPress, 3, 100, 5824}, {Kind::kPress, 1, 101, 5910}},
       "car three, fifty-eight two; car one, fifty-nine one"},
      // A burst of eight: the cars in the order they crossed, without their laps.
      {{{Kind::kPress, 3}, {Kind::kPress, 1}, {Kind::kPress, 5}, {Kind::kPress, 2},
        {Kind::kPress, 8}, {Kind::kPress, 4}, {Kind::kPress, 7}, {Kind::kPress, 6}},
       "cars three, one, Blue Team, two, eight, four, seven, six"},
  };
  for (const auto& c : cases) EXPECT_EQ(say(english(), setUp, c.events), c.words);
}

}  // namespace
}  // namespace korvelin::speak
