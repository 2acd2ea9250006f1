/*
 * Turns run events into the text the voice speaks. say takes the events meant for one phrase and
 * either merges a burst of presses into a list of cars or joins the sentences that one builds for
 * each event. Both name cars through carWords, which falls back on numberWords. The wording comes
 * from the Phrases table handed in and the names from the run's set-up, so the functions keep no
 * state between calls.
 */
#include "speak/phrases.hpp"

#include <cctype>

namespace korvelin::speak {

const Phrases& english() {
  // Built on the first call and kept from then on, so a caller may hold the reference, as Speaker
  // does. The values fill the fields in their declared order, so a field moved in Phrases needs
  // its word moved here.
  static const Phrases kEnglish{
      {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
       "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
       "nineteen"},
      {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"},
      "-", "hundred", "oh", "car", "cars", "last lap taken back", "lap split",
      "white flag, last lap", "laps to go", "chequered flag", "wins", "finishes", "leads",
      "positions", "after", "laps",
      {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"}};
  return kEnglish;
}

// Takes the hundreds off first, then looks up a remainder under twenty whole or splits it into
// tens and units: 340 gives "three hundred", then 40 gives "forty".
std::string numberWords(const Phrases& words, int number) {
  if (number < 0) number = 0;
  std::string text;
  if (number >= 100) {
    text = std::string(words.units[static_cast<std::size_t>(number / 100 % 10)]) + " " + words.hundred;
    number %= 100;
    // A round hundred stops here; going on would add the word for zero to it.
    if (number == 0) return text;
    text += " ";
  }
  if (number < 20) return text + words.units[static_cast<std::size_t>(number)];
  text += words.tens[static_cast<std::size_t>(number / 10)];
  if (number % 10 != 0) text += std::string(words.tensJoin) + words.units[static_cast<std::size_t>(number % 10)];
  return text;
}

std::string lapWords(const Phrases& words, run::Hundredths lap) {
  // Tenths as the screen shows them: the hundredth cut, not rounded.
  const run::Hundredths tenths = lap / 10;
  // For 6470 there are 647 tenths, so this is 7 and seconds is 64, which splits into 1 minute and
  // 4 seconds: "one oh four seven".
  const int tenth = static_cast<int>(tenths % 10);
  const run::Hundredths seconds = tenths / 10;
  std::string text;
  if (seconds >= 60) {
    const int minutes = static_cast<int>(seconds / 60);
    const int rest = static_cast<int>(seconds % 60);
    text = numberWords(words, minutes) + " " +
           (rest < 10 ? std::string(words.leadingZero) + " " + numberWords(words, rest) : numberWords(words, rest));
  } else {
    text = numberWords(words, static_cast<int>(seconds));
  }
  return text + " " + numberWords(words, tenth);
}

std::string carWords(const Phrases& words, const run::SetUp& setUp, int car) {
  const std::string& identifier = setUp.identifier(car);
  std::string name;
  bool plain = true;
  for (char c : identifier) {
    if (c == '\0') continue;
    // isprint needs an unsigned char value, so a negative char has to be cast first; bytes from
    // 0x80 up are refused whatever the locale says.
    if (static_cast<unsigned char>(c) >= 0x80 || (!std::isprint(static_cast<unsigned char>(c)))) plain = false;
    name += c;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  // A name the voice could not read out gives the car's number.
  if (name.empty() || !plain) return std::string(words.car) + " " + numberWords(words, car);
  return name;
}

namespace {

std::string one(const Phrases& words, const run::SetUp& setUp, const Event& event) {
  // Car 0 stands for no car, as in the white flag's event, so it is not looked up.
  const std::string car = event.car != 0 ? carWords(words, setUp, event.car) : std::string();
  switch (event.kind) {
    case Kind::kPress:
      return event.lap == 0 ? car : car + ", " + lapWords(words, event.lap);
    case Kind::kWithdrawn: return car + ": " + words.withdrawn;
    case Kind::kSplit: return car + ": " + words.split;
    case Kind::kWhiteFlag: return words.whiteFlag;
    case Kind::kLapsToGo: return numberWords(words, event.number) + " " + words.lapsToGo;
    case Kind::kChequered:
      return event.car != 0 ? std::string(words.chequered) + ", " + car + " " + words.wins
                            : std::string(words.chequered);
    case Kind::kFinish: {
      // A negative number becomes a huge place here, so the range test below drops it like 0 or 9,
      // and the phrase ends at "finishes".
      const std::size_t place = static_cast<std::size_t>(event.number);
      return car + " " + words.finishes +
             (place >= 1 && place < words.ordinals.size() ? std::string(" ") + words.ordinals[place] : "");
    }
    case Kind::kLeader: return car + " " + words.leads;
    case Kind::kPositions: {
      std::string text = std::string(words.afterLaps) + " " + numberWords(words, event.number) + " " +
                         words.laps + ": ";
      for (std::size_t i = 0; i < event.cars.size(); ++i) {
        if (i != 0) text += ", ";
        text += carWords(words, setUp, event.cars[i]);
      }
      return text;
    }
  }
  return {};
}

}  // namespace

std::string say(const Phrases& words, const run::SetUp& setUp, const std::vector<Event>& events) {
  // A burst of more presses than can be read out in time gives the cars, without their laps.
  constexpr std::size_t kWithLaps = 3;
  // Only the first event's kind is tested, which relies on SpeechQueue::take putting presses in a
  // list of their own.
  if (events.size() > kWithLaps && events.front().kind == Kind::kPress) {
    std::string text = words.cars;
    for (std::size_t i = 0; i < events.size(); ++i) {
      text += (i == 0 ? " " : ", ");
      const std::string name = carWords(words, setUp, events[i].car);
      const std::string prefix = std::string(words.car) + " ";
      // "cars" has been said once, so "car three" is cut to "three", while a name such as "Blue
      // Team" stays whole.
      text += name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
    }
    return text;
  }
  std::string text;
  for (const Event& event : events) {
    if (!text.empty()) text += "; ";
    text += one(words, setUp, event);
  }
  return text;
}

}  // namespace korvelin::speak
