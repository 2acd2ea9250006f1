#include "targets.hpp"

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "console/console.hpp"
#include "console/input/key_decoder.hpp"
#include "console/keys.hpp"
#include "console/line_items.hpp"
#include "decisions/decisions.hpp"
#include "event/event_file.hpp"
#include "figures/lap_stats.hpp"
#include "figures/time_text.hpp"
#include "journal/journal.hpp"
#include "journal/journal_format.hpp"
#include "journal/journal_name.hpp"
#include "journal/journal_reader.hpp"
#include "journal/lap_table_csv.hpp"
#include "page/results_sheet.hpp"
#include "page/standings_json.hpp"
#include "report/report.hpp"
#include "run/hundredths.hpp"
#include "run/session.hpp"
#include "standings/standings.hpp"
#include "support/memory_file_system.hpp"
#include "support/scripted_terminal.hpp"
#include "timing/lap_timing.hpp"

namespace korvelin::fuzz {
namespace {

using console::DecodedKey;
using console::Key;
using console::KeyDecoder;

// Bytes as C escapes, for messages that must show blanks, controls and invalid UTF-8.
std::string shown(std::string_view bytes) {
  std::string text;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
      text += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  return '"' + text + '"';
}

std::string shown(const DecodedKey& k) {
  if (k.refused) return k.key == Key{} ? "refused" : "refused with a key";
  return "code " + std::to_string(k.key.code) + " scan " + std::to_string(k.key.scan) +
         (k.key.keypad ? " keypad" : "");
}

// ---- Key decoder ----------------------------------------------------------------------
//
// The input is a script for one decoder:
//   byte 0         bit 0: a one-byte-per-character terminal instead of UTF-8;
//                  bits 1-2: how many terminfo strings follow (0 to 3);
//   terminfo       per string: the capability (its index, modulo the count), the length
//                  (modulo 32), then the bytes;
//   then chunks    per chunk: a control byte whose low five bits are the length of the chunk
//                  (cut short at the end of the input) and whose bit 5 is a pause after it
//                  (no byte within the escape delay: the terminal calls flush).
// A pause always follows the last chunk, as it does when the typing stops.
//
// The same chunks are also sent as the body of a terminal string: without the bytes that end
// one (BEL, CAN, SUB, ESC), after the introducer that bits 3-5 of byte 0 choose (OSC, DCS,
// SOS, PM, APC), and ended by BEL or ST (bit 6) and two letters. Only the letters may come
// out, however long the body and however it is split.

struct Chunk {
  std::string bytes;
  bool pauseAfter = false;
};

struct KeyScript {
  bool utf8 = true;
  std::vector<std::pair<std::string, std::string>> terminfo;
  std::vector<Chunk> chunks;
};

KeyScript readKeyScript(std::string_view input) {
  KeyScript script;
  std::size_t at = 0;
  auto next = [&]() -> unsigned char {
    return at < input.size() ? static_cast<unsigned char>(input[at++]) : 0;
  };
  if (input.empty()) return script;
  const unsigned char header = next();
  script.utf8 = (header & 1) == 0;
  const std::vector<std::string> capabilities = KeyDecoder::terminfoCapabilities();
  for (int n = (header >> 1) & 3; n > 0 && at < input.size(); --n) {
    const std::string& capability = capabilities[next() % capabilities.size()];
    const std::size_t length = std::min<std::size_t>(next() % 32, input.size() - at);
    script.terminfo.emplace_back(capability, std::string(input.substr(at, length)));
    at += length;
  }
  while (at < input.size()) {
    const unsigned char control = next();
    const std::size_t length = std::min<std::size_t>(control & 0x1F, input.size() - at);
    script.chunks.push_back({std::string(input.substr(at, length)), (control & 0x20) != 0});
    at += length;
  }
  return script;
}

// The scan codes a PC keyboard reports for the keys the decoder knows: Ctrl+Space, F1 to
// F10 in their four shift states, the grey keys and their Ctrl forms, F11 and F12 in theirs.
bool isKnownScan(std::uint8_t scan) {
  return scan == 3 || (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 || scan == 73 ||
         scan == 75 || scan == 77 || (scan >= 79 && scan <= 83) || (scan >= 84 && scan <= 113) ||
         (scan >= 115 && scan <= 119) || (scan >= 132 && scan <= 140);
}

bool isPcKey(const DecodedKey& k) {
  if (k.refused) return k.key == Key{};
  if (!k.key.extended()) return k.key.scan == 0 && !k.key.keypad;
  if (!isKnownScan(k.key.scan)) return false;
  // Only the keypad's arrows are told from the grey ones.
  return !k.key.keypad || k.key.scan == 72 || k.key.scan == 75 || k.key.scan == 77 ||
         k.key.scan == 80;
}

// Runs the script, the chunks whole or one byte at a time; returns the keys, or a problem.
std::string runKeyScript(const KeyScript& script, bool byteByByte, std::vector<DecodedKey>& keys) {
  // Building the table of sequences would take most of a run, so the decoders are built once:
  // a flush leaves one as new, and one given terminfo strings is a copy.
  static KeyDecoder utf8Decoder(true);
  static KeyDecoder byteDecoder(false);
  KeyDecoder& shared = script.utf8 ? utf8Decoder : byteDecoder;
  std::vector<DecodedKey> leftOver;
  shared.flush(leftOver);
  std::optional<KeyDecoder> own;
  if (!script.terminfo.empty()) {
    own = shared;
    for (const auto& [capability, bytes] : script.terminfo) own->addTerminfoKey(capability, bytes);
  }
  KeyDecoder& decoder = own ? *own : shared;
  std::size_t bytesFed = 0;
  auto checkHeldBack = [&]() -> std::string {
    if (decoder.pendingSize() > KeyDecoder::kLongestSequence) {
      return "holds back " + std::to_string(decoder.pendingSize()) + " bytes";
    }
    return {};
  };
  auto pause = [&]() -> std::string {
    decoder.flush(keys);
    if (decoder.incomplete()) return "still waits for bytes after a pause";
    return {};
  };
  for (const Chunk& chunk : script.chunks) {
    if (byteByByte) {
      for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
        decoder.feed(std::string_view(chunk.bytes).substr(i, 1), keys);
        if (std::string p = checkHeldBack(); !p.empty()) return p;
      }
    } else {
      decoder.feed(chunk.bytes, keys);
      if (std::string p = checkHeldBack(); !p.empty()) return p;
    }
    bytesFed += chunk.bytes.size();
    // Every key is made of at least one byte.
    if (keys.size() > bytesFed) return "more keys than bytes";
    if (chunk.pauseAfter) {
      if (std::string p = pause(); !p.empty()) return p;
    }
  }
  if (std::string p = pause(); !p.empty()) return p;
  if (keys.size() > bytesFed) return "more keys than bytes";
  for (const DecodedKey& k : keys) {
    if (!isPcKey(k)) return "yields a key that is no PC key: " + shown(k);
  }
  return {};
}

// ---- Line items -------------------------------------------------------------------------

bool isSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

bool allSeparators(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isSeparator);
}

std::string checkTextItem(std::string_view line) {
  const std::optional<std::string> item = console::readTextItem(line);
  const std::size_t start = std::min(line.size(), line.find_first_not_of(" \t\n"));
  const bool quoted = start < line.size() && line[start] == '"';
  const std::string_view rest = line.substr(start);

  if (console::readTextItem(" \t\n" + std::string(line)) != item) {
    return "separators in front change the text item of " + shown(line);
  }
  if (!item) {
    // Only a comma outside quotes or text after the closing quote makes a line unreadable.
    if (quoted) {
      const std::size_t close = rest.find('"', 1);
      if (close != std::string_view::npos && !allSeparators(rest.substr(close + 1))) return {};
    } else if (rest.find(',') != std::string_view::npos) {
      return {};
    }
    return "no text item in " + shown(line);
  }
  if (quoted) {
    if (item->find('"') != std::string::npos)
      return "a quote inside the text item of " + shown(line);
    if (rest.substr(1, item->size()) != *item) return "a quoted item not from its quote on";
    return {};
  }
  if (item->find(',') != std::string::npos)
    return "an unquoted comma in the item of " + shown(line);
  if (!item->empty() && (isSeparator(item->front()) || item->back() == ' ')) {
    return "a blank at an end of the item of " + shown(line);
  }
  // What is left around the item: separators in front, blanks behind.
  if (rest.substr(0, item->size()) != *item ||
      rest.substr(item->size()).find_first_not_of(' ') != std::string_view::npos) {
    return "the text item " + shown(*item) + " is not what " + shown(line) + " holds";
  }
  // The item quoted reads back as itself, unless a quote in it would end the quoted item.
  if (item->find('"') == std::string::npos && console::readTextItem('"' + *item + '"') != item) {
    return "the item " + shown(*item) + " reads otherwise in quotes";
  }
  return {};
}

// The plain decimal form of a number item, matched here on its own: separators, an optional
// sign, digits with an optional point and fraction (at least one digit), an optional exponent
// with E or D, separators. Returns it in the form strtof reads, or nothing.
std::optional<std::string> plainDecimal(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t\n");
  if (at == std::string_view::npos) return std::nullopt;
  std::string text;
  auto digits = [&] {
    std::size_t n = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at, ++n) text += line[at];
    return n;
  };
  if (line[at] == '+' || line[at] == '-') text += line[at++];
  std::size_t mantissaDigits = digits();
  if (at < line.size() && line[at] == '.') {
    text += line[at++];
    mantissaDigits += digits();
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (at < line.size() && std::string_view("EeDd").find(line[at]) != std::string_view::npos) {
    text += 'e';
    ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) text += line[at++];
    if (digits() == 0) return std::nullopt;
  }
  if (!allSeparators(line.substr(at))) return std::nullopt;
  return text;
}

std::string checkNumberItem(std::string_view line) {
  const std::optional<float> item = console::readNumberItem(line);
  if (item && !std::isfinite(*item)) return "a number item that is no number: " + shown(line);
  if (allSeparators(line)) {
    if (item != 0.0f) return "an empty line does not read as 0";
    return {};
  }
  const std::optional<std::string> decimal = plainDecimal(line);
  if (!decimal) {
    if (item) return "a number read from " + shown(line);
    return {};
  }
  errno = 0;
  const float expected = std::strtof(decimal->c_str(), nullptr);
  if (std::isinf(expected)) {
    if (item) return "a number too large for single precision read from " + shown(line);
    return {};
  }
  if (!item) return "no number read from " + shown(line);
  // A value below the smallest normal single may also come out as 0.
  if (*item == expected ||
      (std::fabs(expected) < std::numeric_limits<float>::min() && *item == 0)) {
    return {};
  }
  return shown(line) + " reads as " + std::to_string(*item) + ", not the nearest single " +
         std::to_string(expected);
}

// ---- Lap seconds --------------------------------------------------------------------------
//
// The report counts a lap as the value its time text states. The lap line read back as a
// person reads it is the reference the report's arithmetic must meet.

// A decimal number at the start of text: blanks in front are skipped, reading ends at the
// first character that cannot continue the number, and a text without digits reads as 0.
float readNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::string number;
  if (text[i] == '-' || text[i] == '+') {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) number += text[i];
  if (i < text.size() && text[i] == '.') {
    number += '.';
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
      number += text[i];
    }
  }
  if (!digits) return 0;
  // An exponent counts only when digits follow its letter and sign ("1E+07" from the time
  // text of ten million minutes).
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    const std::size_t firstDigit = j;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) exponent += text[j];
    if (j > firstDigit) number += exponent;
  }
  float value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = number.find("e-") != std::string::npos ? 0.0f : HUGE_VALF;
    if (number[0] == '-') value = -value;
  }
  return value;
}

// The lap line read back into seconds: the minutes are the digits in front of its colon, the
// seconds its last seven characters.
float lapSecondsReadBack(std::string_view line) {
  // The minutes are the digits in front of the lap's colon. On the usual lap line they are
  // its characters 6 and 7, but a lap of 100 minutes or more widens the minutes field and a
  // lap number of four digits moves the time text right, so the colon is what finds them.
  std::string_view minutesText;
  if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    const std::size_t blank = line.rfind(' ', colon);
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    minutesText = line.substr(start, colon - start);
  } else if (line.size() > 5) {
    minutesText = line.substr(5, 2);
  }
  const std::string_view secondsText = line.size() > 7 ? line.substr(line.size() - 7) : line;
  const float minutes = readNumber(minutesText);
  const float seconds = readNumber(secondsText);
  // One expression, carried out in double and rounded once.
  return static_cast<float>(static_cast<double>(minutes) * 60.0 + static_cast<double>(seconds));
}

std::string checkLapLine(std::uint32_t lapBits, std::uint32_t secondsBits) {
  float seconds;
  std::memcpy(&seconds, &secondsBits, sizeof seconds);
  // A lap lasts at most a day: the clock starts again at midnight.
  if (!(seconds >= 0 && seconds <= 86400)) return {};
  const int lap = static_cast<int>(1 + lapBits % 99999);
  const std::string lapText = figures::timeText(seconds, 3);
  const std::string line = figures::lapLineText(lap, lapText);
  const float read = lapSecondsReadBack(line);
  if (read != lapSecondsReadBack(figures::lapLineText(1, lapText))) {
    return "the lap number changes the seconds read from " + shown(line);
  }
  if (figures::shownLapSeconds(seconds) != read) {
    return "the report counts " + std::to_string(figures::shownLapSeconds(seconds)) +
           " for the lap line " + shown(line);
  }
  // The time text keeps three decimals, cut off; both conversions round to single.
  const float ulp = std::nextafter(std::max(seconds, 60.0f), 1e30f) - std::max(seconds, 60.0f);
  if (!(std::fabs(read - seconds) <= 0.001f + 2 * ulp)) {
    return shown(line) + " reads as " + std::to_string(read) + " for a lap of " +
           std::to_string(seconds);
  }
  return {};
}

}  // namespace

// The script's chunks as the body of a terminal string between its introducer and its end,
// followed by the letters "ok"; no pause inside, since the terminal only tells the decoder of
// a pause while it holds bytes back, and a string's body leaves none.
KeyScript stringScript(const KeyScript& script, unsigned char header) {
  static constexpr std::string_view kIntroducers[] = {"\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_"};
  KeyScript wrapped;
  wrapped.utf8 = script.utf8;
  wrapped.chunks.push_back({std::string(kIntroducers[(header >> 3) % 5])});
  for (const Chunk& chunk : script.chunks) {
    std::string body;
    for (const char c : chunk.bytes) {
      if (c != '\a' && c != '\x18' && c != '\x1a' && c != '\x1b') body += c;
    }
    wrapped.chunks.push_back({body});
  }
  wrapped.chunks.push_back({std::string((header & 0x40) != 0 ? "\x1b\\" : "\a") + "ok"});
  return wrapped;
}

std::string compareSplits(const KeyScript& script, std::vector<DecodedKey>& whole) {
  if (std::string p = runKeyScript(script, false, whole); !p.empty()) return p;
  std::vector<DecodedKey> bytewise;
  if (std::string p = runKeyScript(script, true, bytewise); !p.empty())
    return p + " (byte by byte)";
  if (whole != bytewise) {
    const auto [a, b] = std::mismatch(whole.begin(), whole.end(), bytewise.begin(), bytewise.end());
    return "other keys when the bytes come one at a time, from key " +
           std::to_string(a - whole.begin()) + ": " + (a == whole.end() ? "none" : shown(*a)) +
           " against " + (b == bytewise.end() ? "none" : shown(*b));
  }
  return {};
}

std::string checkKeyDecoder(std::string_view input) {
  const KeyScript script = readKeyScript(input);
  std::vector<DecodedKey> keys;
  if (std::string p = compareSplits(script, keys); !p.empty()) return p;
  if (input.empty()) return {};

  std::vector<DecodedKey> afterString;
  if (std::string p =
          compareSplits(stringScript(script, static_cast<unsigned char>(input[0])), afterString);
      !p.empty()) {
    return p + " (in a terminal string)";
  }
  const std::vector<DecodedKey> letters = {{console::charKey('o')}, {console::charKey('k')}};
  if (afterString != letters) {
    return "a terminal string gives " + std::to_string(afterString.size()) +
           " keys instead of its two letters after it" +
           (afterString.empty() ? "" : ", the first " + shown(afterString.front()));
  }
  return {};
}

std::string checkLineItems(std::string_view input) {
  if (std::string p = checkTextItem(input); !p.empty()) return p;
  return checkNumberItem(input);
}

std::string checkLapSeconds(std::string_view input) {
  if (input.size() < 8) return {};
  std::uint32_t lapBits;
  std::uint32_t secondsBits;
  std::memcpy(&lapBits, input.data(), 4);
  std::memcpy(&secondsBits, input.data() + 4, 4);
  return checkLapLine(lapBits, secondsBits);
}

// ---- The views of a run ---------------------------------------------------------------
//
// What every run the model can hold must give: a standings document that a JSON parser takes,
// on one line for the event stream, whose figures agree with the classification (equal laps
// ordered by the lap set first, no negative gap, each best lap the first of the fastest), and
// a results sheet whose embedded document parses too.

std::string checkDocument(const std::string& json, const char* what) {
  if (json.find('\n') != std::string::npos) return std::string(what) + " holds a line end";
  boost::system::error_code error;
  const boost::json::value parsed = boost::json::parse(json, error);
  if (error)
    return std::string(what) + " is no JSON (" + error.message() + "): " + json.substr(0, 400);
  if (!parsed.is_object() || !parsed.as_object().contains("cars"))
    return std::string(what) + " has no cars";
  return {};
}

std::string checkViews(const run::RunModel& model, const std::string& journalName) {
  const standings::Standings standings = standings::computeStandings(model);
  const bool practice = standings.classification.session.kind == run::SessionKind::kPractice;
  const float clock = model.finished() ? model.finishClock() : model.startClock();
  const std::string json =
      page::standingsJson(
          standings, {journalName, journal::journalNameDate(journalName), clock, "", true});
  if (std::string problem = checkDocument(json, "the standings document"); !problem.empty())
    return problem;

  const standings::CarStanding* ahead = nullptr;
  for (const standings::CarStanding& car : standings.cars) {
    const std::string name = "car " + std::to_string(car.car);
    const std::vector<run::Hundredths> laps = run::lapHundredths(model.car(car.car));
    if (static_cast<int>(car.lapTimes.size()) != car.laps ||
        car.laps > static_cast<int>(laps.size())) {
      return name + ": its lap list is not its laps";
    }
    for (std::size_t i = 0; i < car.lapTimes.size(); ++i) {
      if (car.lapTimes[i].hundredths != laps[i] || laps[i] < 0)
        return name + ": a lap is not its presses' difference";
    }
    if (car.laps > 0) {
      if (!car.best || car.bestLap < 1 || car.bestLap > car.laps) return name + ": no best lap";
      const run::Hundredths best = car.best->hundredths;
      for (int lap = 1; lap <= car.laps; ++lap) {
        const run::Hundredths time = laps[static_cast<std::size_t>(lap - 1)];
        if (time < best || (time == best && lap < car.bestLap)) {
          return name + ": lap " + std::to_string(lap) + " beats its best lap " +
                 std::to_string(car.bestLap);
        }
      }
      if (best != laps[static_cast<std::size_t>(car.bestLap - 1)])
        return name + ": its best is not its best lap";
    } else if (car.best || car.bestLap != 0) {
      return name + ": a best without a lap";
    }
    for (const auto* gap : {&car.gap, &car.interval}) {
      if (*gap && (gap->value().laps < 0 || gap->value().seconds.hundredths < 0)) {
        return name + ": a negative gap " + gap->value().seconds.text;
      }
    }
    if (practice && ahead != nullptr && ahead->best && car.best) {
      const run::Hundredths mine = car.best->hundredths;
      const run::Hundredths theirs = ahead->best->hundredths;
      if (mine < theirs) return name + ": ranked behind a slower best lap";
      if (mine == theirs) {
        const auto setAt = [&](const standings::CarStanding& c) {
          return model.car(c.car).lap(c.bestLap).endSinceStart;
        };
        if (setAt(car) < setAt(*ahead)) return name + ": an equal best lap set first ranked behind";
      }
    }
    if (practice && ahead != nullptr && !ahead->best && car.best)
      return name + ": behind a car with no lap";
    ahead = &car;
  }

  const std::string sheet = page::resultsSheet(model, journalName);
  static constexpr std::string_view kOpen =
      "<script id=\"korvelin-data\" type=\"application/json\">";
  const std::size_t start = sheet.find(kOpen);
  const std::size_t end = start == std::string::npos ? start : sheet.find("</script>", start);
  if (end == std::string::npos) return "the results sheet holds no document";
  const std::string embedded = sheet.substr(start + kOpen.size(), end - start - kOpen.size());
  return checkDocument(embedded, "the results sheet's document");
}

std::string checkJournalReader(std::string_view input) {
  journal::JournalRun run;
  journal::JournalError error;
  if (!journal::readJournal(input, &run, &error)) {
    if (error.message.empty() || error.line < 1) return "refused without an error line";
    return {};
  }
  if (!error.message.empty()) return "read and refused at once: " + error.message;
  // What the reader takes for a journal, no output of the program may replace.
  if (!journal::readsAsJournal(input)) return "read as a journal, yet not kept as one";
  std::size_t laps = 0;
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Car& c = run.model.car(car);
    std::size_t ending = 0;
    for (const run::Press& press : c.presses()) ending += press.completedLap ? 1 : 0;
    if (ending != c.laps().size()) {
      return "car " + std::to_string(car) + " has " + std::to_string(ending) +
             " presses that ended a lap for " + std::to_string(c.laps().size()) + " laps";
    }
    const std::string& identifier = run.model.setUp().identifier(car);
    if (identifier.size() != 12) return "an identifier of " + std::to_string(identifier.size());
    laps += c.laps().size();
  }
  (void)report::reportText(run.model);
  if (std::string problem = checkViews(run.model, "korvelin-journal-20261225-100000.txt");
      !problem.empty()) {
    return problem;
  }
  const std::string csv = journal::lapTableCsv(run);
  if (static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) != laps + 1) {
    return "the CSV's rows are not one per lap";
  }
  // Read in two parts, as the live page's follower reads a journal that grows, it is the same
  // run, unless a "torn" line cancels a line the first part ended with (which sends the
  // follower back to the start, or is the fault it excused).
  for (const std::size_t cut : {input.size() / 2, input.size() / 3}) {
    journal::JournalReader reader;
    journal::JournalError partError;
    const auto first = reader.take(input.substr(0, cut), &partError);
    const auto second = first == journal::JournalReader::Taken::kRead
                            ? reader.take(input.substr(cut), &partError)
                            : first;
    if (second == journal::JournalReader::Taken::kRead) {
      if (!reader.started()) return "read whole, but in parts never started";
      if (journal::lapTableCsv(reader.run()) != csv) return "read in parts, another run";
    } else if (input.find(" torn") == std::string_view::npos) {
      return "read whole, refused in parts: " + partError.message;
    }
  }
  // A write cut short by the end of the program never makes a readable journal unreadable.
  if (!input.empty() && input.back() == '\n') {
    journal::JournalRun torn;
    if (!journal::readJournal(std::string(input) + "10:00:0", &torn, &error) ||
        torn.warning.empty()) {
      return "a torn last line made the journal unreadable";
    }
    if (torn.model.largestLapCount() != run.model.largestLapCount()) {
      return "a torn line changed the laps";
    }
  }
  return {};
}

// ---- Run operations --------------------------------------------------------------------
//
// The input is a script of operations on one run, journaled by the program's own journal into
// files in memory:
//   byte 0         the units (bit 0) and the session (bits 1-2: practice, a timed race, a lap
//                  race); byte 1 its length; bytes 2-4 the start's hundredths of the day
//   then           per operation a byte, its low three bits the operation, the rest its car:
//                  0 press after the next byte's hundredths (0: in the same tick), 1 withdraw
//                  (with bit 7: the last pit mark taken back), 2 split (with bit 7: the car
//                  into or out of the pit lane, as Home does), 3 the identifier (a length byte, then the bytes), 4 the track
//                  length as key 7 takes the text of a length byte and its bytes, 5 the clock
//                  on by the next byte's seconds, 6 the finish (with car 7: the finish taken
//                  back, as F7 does), 7 a press after the next byte's minutes.
// The journal read back must be the run, and the run's views must hold (checkViews).

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t next() { return empty() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
  std::string_view take(std::size_t n) {
    n = std::min(n, bytes_.size() - std::min(at_, bytes_.size()));
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::string sameBits(float a, float b) {
  std::uint32_t x;
  std::uint32_t y;
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &b, 4);
  return x == y ? "" : std::to_string(a) + " read back as " + std::to_string(b);
}

// What differs between the run written and the run read, or nothing.
std::string runDifference(const run::RunModel& written, const run::RunModel& read) {
  const run::SetUp& a = written.setUp();
  const run::SetUp& b = read.setUp();
  if (a.units != b.units) return "the units";
  if (std::string d = sameBits(a.trackLength, b.trackLength); !d.empty())
    return "the track length " + d;
  if (a.identifiers != b.identifiers) return "the identifiers";
  if (!(a.session == b.session)) return "the session";
  if (written.started() != read.started() || written.finished() != read.finished())
    return "the start or finish";
  if (std::string d = sameBits(written.startClock(), read.startClock()); !d.empty())
    return "the start " + d;
  if (std::string d = sameBits(written.finishClock(), read.finishClock()); !d.empty())
    return "the finish " + d;
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Car& x = written.car(car);
    const run::Car& y = read.car(car);
    const std::string name = "car " + std::to_string(car);
    if (x.presses().size() != y.presses().size()) return name + ": the number of presses";
    if (x.laps().size() != y.laps().size()) return name + ": the number of laps";
    if (x.pitMarks().size() != y.pitMarks().size()) return name + ": the number of pit marks";
    for (std::size_t i = 0; i < x.pitMarks().size(); ++i) {
      if (!sameBits(x.pitMarks()[i], y.pitMarks()[i]).empty()) {
        return name + ": pit mark " + std::to_string(i + 1);
      }
    }
    for (std::size_t i = 0; i < x.presses().size(); ++i) {
      const run::Press& p = x.presses()[i];
      const run::Press& q = y.presses()[i];
      if (!sameBits(p.clock, q.clock).empty() || p.completedLap != q.completedLap ||
          p.resumedBefore != q.resumedBefore || p.stoppedBefore != q.stoppedBefore ||
          p.pitMarks != q.pitMarks) {
        return name + ": press " + std::to_string(i + 1);
      }
    }
    for (std::size_t i = 0; i < x.laps().size(); ++i) {
      const run::Lap& p = x.laps()[i];
      const run::Lap& q = y.laps()[i];
      if (!sameBits(p.seconds, q.seconds).empty() || !sameBits(p.endClock, q.endClock).empty() ||
          p.split != q.split || p.spansResume != q.spansResume || p.spansStop != q.spansStop) {
        return name + ": lap " + std::to_string(i + 1);
      }
    }
  }
  return {};
}

std::string checkRunOperations(std::string_view input) {
  ByteReader script(input);
  const std::uint8_t kind = script.next();
  const std::uint8_t length = script.next();
  run::Hundredths now = (static_cast<run::Hundredths>(script.next()) << 16 |
                         static_cast<run::Hundredths>(script.next()) << 8 | script.next()) %
                        run::kHundredthsPerDay;
  console::ScriptedClock clock;
  system::MemoryFileSystem files;
  journal::Journal journal(clock, files, [] { return std::time_t{1'798'200'000}; });
  run::RunModel model;
  model.addObserver(journal);
  const auto tick = [&](run::Hundredths hundredths) {
    now = (now + hundredths) % run::kHundredthsPerDay;
    clock.set(static_cast<double>(now) / 100.0);
  };
  tick(0);
  model.chooseUnits(kind & 1 ? run::Units::kEnglish : run::Units::kMetric);
  switch (kind >> 1 & 3) {
    case 1:
      model.chooseSession({run::SessionKind::kTimedRace, 1 + length * 10, 0});
      break;
    case 2:
      model.chooseSession({run::SessionKind::kLapRace, 0, 1 + length % 20});
      break;
    default:
      break;
  }
  model.start(clock.clockSeconds());
  while (!script.empty()) {
    const std::uint8_t op = script.next();
    const int car = (op >> 3) % run::kCars + 1;
    switch (op & 7) {
      case 0:
        tick(script.next());
        model.press(car, clock.clockSeconds());
        break;
      case 1:
        if (op & 0x80) {
          model.withdrawPitMark(car);
        } else {
          model.withdraw(car);
        }
        break;
      case 2:
        if (op & 0x80) {
          if (model.car(car).inPit()) {
            model.leavePit(car, clock.clockSeconds());
          } else {
            model.enterPit(car, clock.clockSeconds());
          }
        } else {
          model.split(car);
        }
        break;
      case 3:
        model.changeIdentifier(car, script.take(script.next() % 16));
        break;
      case 4: {
        const std::optional<float> typed = console::readNumberItem(script.take(script.next() % 24));
        if (typed) model.changeTrackLength(*typed);
        break;
      }
      case 5:
        tick(static_cast<run::Hundredths>(script.next()) * 100);
        break;
      case 6:
        tick(script.next());
        if (car == 7) {
          model.reopen();
        } else {
          model.finish(clock.clockSeconds());
        }
        break;
      default:
        tick(static_cast<run::Hundredths>(script.next()) * 6000);
        model.press(car, clock.clockSeconds());
        break;
    }
  }
  model.removeObserver(journal);
  if (!journal.writing()) return "the journal stopped";
  const auto written = files.files.find(journal.path());
  if (written == files.files.end()) return "no journal at " + journal.path();
  journal::JournalRun read;
  journal::JournalError error;
  if (!journal::readJournal(written->second, &read, &error)) {
    return "the journal written is refused at line " + std::to_string(error.line) + ": " +
           error.message;
  }
  if (std::string d = runDifference(model, read.model); !d.empty())
    return "the journal read back differs: " + d;
  const std::string name = journal.path().substr(journal.path().find_last_of("/\\") + 1);
  return checkViews(model, name);
}

// ---- Race length ----------------------------------------------------------------------

std::string checkRaceLength(std::string_view input) {
  const std::optional<run::Session> session = run::readRaceLength(input);
  if (!session) return "";
  for (const char ch : input) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) return "read a race from " + shown(input);
  }
  switch (session->kind) {
    case run::SessionKind::kTimedRace:
      if (session->seconds < 1 || session->seconds > run::kLongestRaceSeconds || session->laps != 0) {
        return "a timed race out of its limits from " + shown(input);
      }
      break;
    case run::SessionKind::kLapRace:
      if (session->laps < 1 || session->laps > run::kMostRaceLaps || session->seconds != 0) {
        return "a lap race out of its limits from " + shown(input);
      }
      break;
    case run::SessionKind::kPractice:
      return "practice read from " + shown(input);
  }
  const std::string text = run::raceLengthText(*session);
  if (run::readRaceLength(text) != session) {
    return shown(input) + " written as " + shown(text) + " reads back as another race";
  }
  return "";
}

// ---- Event file ------------------------------------------------------------------------

std::string checkEventFile(std::string_view input) {
  event::EventFile file;
  event::EventError error;
  if (!event::readEventFile(input, &file, &error)) {
    if (error.message.empty() || error.line < 0) return "refused without a message";
    return "";
  }
  for (int car = 1; car <= run::kCars; ++car) {
    const run::Entry& entry = file.entries[static_cast<std::size_t>(car - 1)];
    if (!entry.entered()) {
      if (!entry.drivers.empty() || !entry.carClass.empty()) return "drivers without a team";
      continue;
    }
    if (event::identifierOf(entry).size() > run::kIdentifierLength) return "an identifier too long";
    if (entry.drivers.size() > event::kMostDrivers) return "too many drivers";
    for (const std::string& driver : entry.drivers) {
      if (driver.empty()) return "a driver without a name";
    }
  }
  const run::RaceRules& r = file.rules;
  for (const int seconds : {r.minimumPitSeconds, r.maximumStintSeconds, r.minimumDriveSeconds,
                            r.pitsClosedFirstSeconds, r.pitsClosedLastSeconds}) {
    if (seconds < 0 || seconds > run::kLongestRaceSeconds) return "a rule out of the day";
  }
  if (file.trackLength && !(*file.trackLength > 0)) return "a track length of 0 or less";
  // Whatever the file held, the journal holds it and reads it back the same.
  run::RunModel model;
  model.chooseEvent(file.title.value_or(""), file.entries, r);
  const std::string text = journal::headerLine() +
                           journal::eventLine(36000, journal::event::kSetup,
                                              journal::setUpFields(model.setUp())) +
                           journal::eventSetUpLines(36000, model.setUp()) +
                           journal::eventLine(36000, journal::event::kStart, "36000");
  journal::JournalRun run;
  journal::JournalError journalError;
  if (!journal::readJournal(text, &run, &journalError)) {
    return "its journal cannot be read: line " + std::to_string(journalError.line) + ": " +
           journalError.message;
  }
  const run::SetUp& back = run.model.setUp();
  if (back.entries != file.entries || back.rules != r || back.title != model.setUp().title) {
    return "the journal gives back another event";
  }
  return "";
}

// ---- Decisions file --------------------------------------------------------------------

std::string checkDecisions(std::string_view input) {
  decisions::Decisions read;
  decisions::DecisionsError error;
  if (!decisions::readDecisions(input, &read, &error)) {
    if (error.message.empty() || error.line < 1) return "refused without an error line";
    return "";
  }
  // Written again, the decisions read back as they were.
  std::string written = decisions::headerLine();
  for (std::size_t i = 0; i < read.all().size(); ++i) {
    const decisions::Decision& d = read.all()[i];
    if (d.number != static_cast<int>(i) + 1) return "decision " + std::to_string(i + 1) + " misnumbered";
    written += decisions::decisionLine(d);
  }
  decisions::Decisions again;
  if (!decisions::readDecisions(written, &again, &error)) {
    return "written again, line " + std::to_string(error.line) + " is refused: " + error.message;
  }
  if (again.all() != read.all()) return "written again, the decisions read back otherwise";
  // Applied to a race, every car stays classified once.
  run::RunModel model;
  model.chooseSession({run::SessionKind::kTimedRace, 120, 0});
  model.start(36000);
  for (int car = 1; car <= run::kCars; ++car) {
    model.press(car, 36000.5f);
    for (int lap = 1; lap <= 3; ++lap) model.press(car, 36000.0f + 50.0f * lap + static_cast<float>(car));
  }
  const standings::Standings standings = standings::computeStandings(model, read);
  if (standings.cars.size() != run::kCars) return "a car lost from the classification";
  std::vector<int> seen;
  for (std::size_t i = 0; i < standings.cars.size(); ++i) {
    const standings::CarStanding& car = standings.cars[i];
    if (car.position != static_cast<int>(i) + 1) return "positions out of order";
    seen.push_back(car.car);
    if (car.disqualified != read.disqualified(car.car)) return "a disqualification lost";
    if (i > 0 && !car.disqualified && standings.cars[i - 1].disqualified) {
      return "a disqualified car ahead of a classified one";
    }
  }
  std::sort(seen.begin(), seen.end());
  for (int car = 1; car <= run::kCars; ++car) {
    if (seen[static_cast<std::size_t>(car - 1)] != car) return "a car classified twice";
  }
  return "";
}

const std::vector<Target>& targets() {
  static const std::vector<Target> all{
      {"key_decoder", checkKeyDecoder}, {"line_items", checkLineItems},
      {"lap_seconds", checkLapSeconds}, {"journal_reader", checkJournalReader},
      {"race_length", checkRaceLength}, {"run_operations", checkRunOperations},
      {"event_file", checkEventFile}, {"decisions", checkDecisions},
  };
  return all;
}

}  // namespace korvelin::fuzz
