// Floods of random keystrokes into every screen and storms of resizes during a run, on a real
// terminal: the program must never crash or hang, must answer the next key, must record every
// lap pressed and must show the screen as it was drawn once the terminal has its size back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/input/key_decoder.hpp"
#include "console/keys.hpp"
#include "e2e/session_steps.hpp"
#include "help/help_texts.hpp"
#include "support/pty_session.hpp"

namespace korvelin::e2e {
namespace {

constexpr int kFloodKeys = 10'000;

// What a flood must never deliver on a screen, so that it stays on that screen (or on the
// one the test expects it to reach) and cannot end the program or save a file: bytes that
// never appear at all, since any byte of a broken-off sequence may arrive as a key of its own,
// and keys that no sequence in the flood may decode to.
struct FloodRules {
  std::string name;
  std::set<unsigned char> bannedBytes;
  std::function<bool(const console::Key&)> bannedKey = [](const console::Key&) { return false; };
};

FloodRules withBytes(std::string name, std::string_view bytes) {
  FloodRules rules{std::move(name), {}};
  for (char c : bytes) rules.bannedBytes.insert(static_cast<unsigned char>(c));
  return rules;
}

// Line input: Enter would end the entry.
FloodRules lineInputRules(std::string name) { return withBytes(std::move(name), "\r"); }
// The main menu: no item may open and no "y" may answer the quit question that ESC opens.
FloodRules mainMenuRules(std::string name) { return withBytes(std::move(name), "278AaCcHhRrYy"); }
// The timing screen reads no keys: they wait for the main menu. No function key F1 to F10, in
// any shift state, may reach it.
FloodRules timingRules(std::string name) {
  FloodRules rules = mainMenuRules(std::move(name));
  rules.bannedKey = [](const console::Key& key) {
    const int trapped = console::trappableKey(key);
    return trapped >= 1 && trapped <= 10;
  };
  return rules;
}

// Sequences that terminals send for keys, whole and in pieces.
const std::vector<std::string> kSequences = {
    "\x1b[A",        "\x1b[B",
    "\x1b[C",        "\x1b[D",
    "\x1bOA",        "\x1bOD",
    "\x1b[H",        "\x1b[F",
    "\x1b[1~",       "\x1b[2~",
    "\x1b[3~",       "\x1b[4~",
    "\x1b[5~",       "\x1b[6~",
    "\x1bOP",        "\x1bOQ",
    "\x1bOR",        "\x1bOS",
    "\x1b[15~",      "\x1b[17~",
    "\x1b[18~",      "\x1b[19~",
    "\x1b[20~",      "\x1b[21~",
    "\x1b[23~",      "\x1b[24~",
    "\x1b[1;2P",     "\x1b[1;5A",
    "\x1b[1;3D",     "\x1b[15;2~",
    "\x1b[21;5~",    "\x1b[[A",
    "\x1b[[E",       "\x1bOx",
    "\x1bOt",        "\x1bOM",
    "\x1bOq",        "\x1b\x1b[A",
    "\x1b[200~",     "\x1b[?1;2c",
    "\x1b[999;999R", "\x1b]0;title\x07",
    "\x1bP",         "\x1b[<0;10;5M",
    "\x1b[M !!",     "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13~",
};

// Bytes that are no UTF-8: lone continuations, overlong forms, surrogates, cut characters.
const std::vector<std::string> kBadUtf8 = {"\x80",
                                           "\xbf",
                                           "\xc0\xaf",
                                           "\xc1\x81",
                                           "\xe0\x80\x80",
                                           "\xed\xa0\x80",
                                           "\xf5\x80\x80\x80",
                                           "\xff",
                                           "\xfe",
                                           "\xe2\x82",
                                           "\xf0\x9f\x98",
                                           "\xc3",
                                           "\xf4\x90\x80\x80"};
const std::vector<std::string> kGoodUtf8 = {"\xc3\xa9", "\xe2\x82\xac", "\xc2\xa3",
                                            "\xf0\x9f\x8f\x81", "\xe2\x94\x80"};

class FloodGenerator {
 public:
  explicit FloodGenerator(std::uint32_t seed) : random_(seed) {}

  // kFloodKeys keystrokes as bytes, obeying rules; ends on a byte that closes any sequence.
  std::string flood(const FloodRules& rules, int keys = kFloodKeys) {
    std::string bytes;
    for (int i = 0; i < keys; ++i) bytes += item();
    bytes += 'x';
    for (unsigned char banned : rules.bannedBytes) {
      for (char& c : bytes) {
        if (static_cast<unsigned char>(c) == banned) c = '.';
      }
    }
    // An ESC that begins a banned key, however the sequence may be cut off, loses its ESC.
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t at = bytes.find('\x1b'); at != std::string::npos;
           at = bytes.find('\x1b', at + 1)) {
        if (beginsBannedKey(std::string_view(bytes).substr(at), rules)) {
          bytes[at] = '.';
          changed = true;
        }
      }
    }
    return bytes;
  }

 private:
  std::string item() {
    const int kind = pick(100);
    if (kind < 45) return std::string(1, static_cast<char>(32 + pick(95)));  // printable
    if (kind < 55) {
      const int code = pick(33);  // control characters and DEL
      return std::string(1, static_cast<char>(code == 32 ? 127 : code));
    }
    if (kind < 70)
      return kSequences[static_cast<std::size_t>(pick(static_cast<int>(kSequences.size())))];
    if (kind < 80) {
      // A sequence broken off anywhere.
      const std::string& s =
          kSequences[static_cast<std::size_t>(pick(static_cast<int>(kSequences.size())))];
      return s.substr(0, 1 + static_cast<std::size_t>(pick(static_cast<int>(s.size()))));
    }
    if (kind < 88)
      return kBadUtf8[static_cast<std::size_t>(pick(static_cast<int>(kBadUtf8.size())))];
    if (kind < 93)
      return kGoodUtf8[static_cast<std::size_t>(pick(static_cast<int>(kGoodUtf8.size())))];
    if (kind < 99) return "\x1b";
    // A line far past the 255 characters line input takes.
    std::string line;
    const int length = 300 + pick(400);
    for (int i = 0; i < length; ++i) line += static_cast<char>(33 + pick(94));
    return line;
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  bool beginsBannedKey(std::string_view from, const FloodRules& rules) {
    std::vector<console::DecodedKey> keys;
    for (std::size_t length = 2; length <= std::min<std::size_t>(from.size(), 26); ++length) {
      keys.clear();
      decoder_.feed(from.substr(0, length), keys);
      decoder_.flush(keys);
      if (keys.empty() || keys.front().refused) continue;
      const console::Key& key = keys.front().key;
      if (rules.bannedKey(key)) return true;
      if (!key.extended() && rules.bannedBytes.count(key.code) != 0) return true;
    }
    return false;
  }

  std::mt19937 random_;
  console::KeyDecoder decoder_{true};
};

// Reads the program's output until it has written nothing for a moment: the flood is taken in.
// False if it never settles within the bound.
bool waitUntilSettled(PtySession& session, double quiet = 0.4, double bound = 120) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const std::size_t before = session.received().size();
    session.drain(quiet);
    if (session.received().size() == before) return true;
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(bound))
      return false;
  }
}

// Home, then Ctrl+End: the line being edited is emptied.
void clearLine(PtySession& session) {
  session.sendKey("Home");
  session.sendKey("Ctrl+End");
}

class FloodTest : public ::testing::Test {
 protected:
  // Sends a flood under rules, waits until the program has taken it in, and notes the figures.
  void flood(const FloodRules& rules) {
    const std::string bytes = generator_.flood(rules);
    const auto start = std::chrono::steady_clock::now();
    session_.send(bytes);
    const bool settled = waitUntilSettled(session_);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    keysSent_ += kFloodKeys;
    bytesSent_ += bytes.size();
    std::printf("flood into %-28s %6d keys, %7zu bytes, taken in within %.2f s\n",
                rules.name.c_str(), kFloodKeys, bytes.size(), seconds);
    ASSERT_TRUE(settled) << "the program kept writing after the flood into " << rules.name;
    ASSERT_FALSE(session_.exited())
        << "the program ended during the flood into " << rules.name << "\n"
        << session_.screenText();
  }

  // After a flood into line input: the line is emptied, the prompt alone shows, and the answer
  // is typed.
  void answerLine(int row, std::string_view prompt, const std::string& answer) {
    clearLine(session_);
    ASSERT_TRUE(session_.waitUntil(
        [&] { return session_.rowTrimmed(row) == prompt && session_.rowTrimmed(row + 1).empty(); },
        kPatience))
        << session_.screenText();
    session_.send(answer + "\r");
  }

  // After a flood into the main menu, whose ESC may have left the quit question open: the
  // question is answered with an empty line (a no) until the menu shows. A line the console
  // cannot read (a comma outside quotes) is asked again, so one answer may not be enough.
  void answerQuitQuestionsUntilMainMenu() {
    for (int attempt = 0; attempt < 5 && !showsMainMenu(session_); ++attempt) {
      clearLine(session_);
      session_.send("\r");
      session_.waitUntil([&] { return showsMainMenu(session_); }, 2);
    }
    expectMainMenu();
  }

  void expectMainMenu() {
    ASSERT_TRUE(session_.waitUntil([&] { return showsMainMenu(session_); }, kPatience))
        << session_.screenText();
  }

  PtySession session_;
  FloodGenerator generator_{7001};
  long long keysSent_ = 0;
  std::size_t bytesSent_ = 0;
};

TEST_F(FloodTest, TenThousandRandomKeysIntoEveryScreen) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(session_.waitForRow(10, kUnitsQuestion, kPatience)) << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(lineInputRules("the units question")));
  ASSERT_NO_FATAL_FAILURE(answerLine(10, trimmed(kUnitsQuestion), "i"));
  ASSERT_NO_FATAL_FAILURE(expectMainMenu());

  // The main menu: ESC in the flood may open the quit question; Enter answers it with a no.
  ASSERT_NO_FATAL_FAILURE(flood(mainMenuRules("the main menu")));
  ASSERT_NO_FATAL_FAILURE(answerQuitQuestionsUntilMainMenu());

  session_.send("7");
  ASSERT_TRUE(session_.waitForRow(10, "   Enter track length in miles?", kPatience))
      << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(lineInputRules("the track length prompt")));
  ASSERT_NO_FATAL_FAILURE(answerLine(10, "   Enter track length in miles?", "0.75"));
  ASSERT_NO_FATAL_FAILURE(expectMainMenu());

  // The help menu, then a page of five screens: the flood walks through it and goes on in the
  // help menu.
  const std::string helpLast = trimmed(help::helpMenuLines()[9]);
  FloodRules help = withBytes("the help menu", "1234569");
  session_.send("h");
  ASSERT_TRUE(session_.waitForRow(22, helpLast, kPatience)) << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(help));
  ASSERT_TRUE(session_.waitForRow(22, helpLast, kPatience)) << session_.screenText();
  session_.send("5");
  ASSERT_TRUE(session_.waitForRow(5, trimmed(help::helpPage(5)[0].lines[0]), kPatience))
      << session_.screenText();
  help.name = "help page 5";
  ASSERT_NO_FATAL_FAILURE(flood(help));
  ASSERT_TRUE(session_.waitForRow(22, helpLast, kPatience)) << session_.screenText();
  EXPECT_EQ(session_.rowTrimmed(5), "");
  session_.send("9");
  ASSERT_NO_FATAL_FAILURE(expectMainMenu());

  // The information pages: the first key goes back to the menu, which takes the rest.
  for (const char* page : {"a", "c", "r"}) {
    session_.send(page);
    ASSERT_TRUE(session_.waitForRowContaining(*page == 'r' ? 24 : 23, help::kInfoPrompt, kPatience))
        << session_.screenText();
    ASSERT_NO_FATAL_FAILURE(flood(mainMenuRules(std::string("information page ") + page)));
    ASSERT_NO_FATAL_FAILURE(answerQuitQuestionsUntilMainMenu());
  }

  // The quit question, answered with a no after the flood.
  session_.sendKey("Esc");
  ASSERT_TRUE(session_.waitForRow(11, "  Really want to quit (Y/N)?", kPatience))
      << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(withBytes("the quit question", "\rYy")));
  ASSERT_NO_FATAL_FAILURE(answerLine(11, "  Really want to quit (Y/N)?", "n"));
  ASSERT_NO_FATAL_FAILURE(expectMainMenu());

  // The identifier screen and one of its prompts.
  session_.send("2");
  ASSERT_TRUE(session_.waitForRow(22, kIdentifierLast, kPatience)) << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(withBytes("the identifier screen", "123456789")));
  ASSERT_TRUE(session_.waitForRow(22, kIdentifierLast, kPatience)) << session_.screenText();
  EXPECT_EQ(session_.rowTrimmed(10), "");
  session_.send("1");
  ASSERT_TRUE(session_.waitForRow(10, "  Car One Identifier =?", kPatience))
      << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(lineInputRules("the car one identifier prompt")));
  ASSERT_NO_FATAL_FAILURE(answerLine(10, "  Car One Identifier =?", "Lime"));
  ASSERT_TRUE(session_.waitUntil(
      [&] { return session_.rowText(4).substr(0, 17) == "    Car One  Lime"; }, kPatience))
      << session_.screenText();

  // The timing screen before and during a run: no flood key records a lap.
  session_.send("9");
  ASSERT_TRUE(session_.waitForRowContaining(25, "10Quit", kPatience)) << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(timingRules("the timing screen before F9")));
  ASSERT_NO_FATAL_FAILURE(startRun(session_));
  session_.sendKey("F1");
  ASSERT_TRUE(waitForRunningLap(session_, 4, 6, 0)) << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(timingRules("the timing screen in a run")));
  EXPECT_EQ(session_.rowText(4).substr(0, 3), "   ") << "a lap was recorded by the flood\n"
                                                     << session_.screenText();
  EXPECT_TRUE(secondsOfText(lapTextAt(session_, 4, 6)) >= 0) << session_.screenText();
  // The next key is answered: F1 ends car 1's first lap.
  session_.sendKey("F1");
  ASSERT_TRUE(
      session_.waitUntil([&] { return session_.rowText(4).substr(0, 3) == "  1"; }, kPatience))
      << session_.screenText();
  session_.sendKey("F10");
  // The keys the timing screen left waiting reach the main menu now.
  ASSERT_TRUE(waitUntilSettled(session_));
  ASSERT_NO_FATAL_FAILURE(answerQuitQuestionsUntilMainMenu());

  // The report's file name, then a save under a good name in the working directory.
  session_.send("8");
  ASSERT_TRUE(session_.waitForRowContaining(10, "'name.suf'? ", kPatience))
      << session_.screenText();
  ASSERT_NO_FATAL_FAILURE(flood(lineInputRules("the report file-name prompt")));
  ASSERT_NO_FATAL_FAILURE(
      answerLine(10, "  TYPE IN THE COMPLETE FILE NAME, 'name.suf'?", "flood.txt"));
  ASSERT_NO_FATAL_FAILURE(expectMainMenu());
  const std::vector<std::string> report = reportLines(session_.directory() + "/flood.txt");
  ASSERT_GE(report.size(), 5u);
  EXPECT_EQ(report[3].substr(0, 17), " Lap Lime        ");
  EXPECT_EQ(report[4].substr(0, 6), "  1   ");

  session_.sendKey("Esc");
  ASSERT_TRUE(session_.waitForRow(11, "  Really want to quit (Y/N)?", kPatience))
      << session_.screenText();
  session_.send("y\r");
  EXPECT_EQ(session_.waitForExit(kPatience), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floods: %lld keys, %zu bytes in all; the whole session took %.1f s\n", keysSent_,
              bytesSent_, seconds);
}

}  // namespace
}  // namespace korvelin::e2e

namespace korvelin::e2e {
namespace {

constexpr int kColumns[4] = {6, 23, 41, 59};

// 100 resizes within about a second, to sizes both too small and large enough, ending at 80x25;
// press(i) runs after resize i.
void resizeStorm(PtySession& session, std::mt19937& random,
                 const std::function<void(int)>& press = {}) {
  std::uniform_int_distribution<int> rows(8, 40), columns(30, 120);
  for (int i = 0; i < 100; ++i) {
    if (i == 99) {
      session.resize(25, 80);
    } else {
      session.resize(rows(random), columns(random));
    }
    if (press) press(i);
    session.drain(0.01);
  }
}

// The screen with what the clock changes blanked: the elapsed time and the running laps.
std::vector<std::string> withoutClock(const PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(session.rowText(row));
  rows[23].replace(17, 63, std::string(63, ' '));
  for (int row : {5, 15}) {
    for (int column : kColumns)
      rows[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1), 9, 9,
                                                      ' ');
  }
  return rows;
}

TEST(ResizeE2e, HundredResizesWithinASecondDuringARunLoseNoLapAndRedrawTheScreen) {
  PtySession session;
  std::mt19937 random(4242);
  ASSERT_NO_FATAL_FAILURE(reachMainMenu(session));
  ASSERT_NO_FATAL_FAILURE(enterTimingScreen(session, {{1, "Kart 14"}, {5, "Blue 7"}}));
  ASSERT_NO_FATAL_FAILURE(startRun(session));
  // Every car's first press; eight different keys never collapse into one another.
  for (int car = 1; car <= 8; ++car) session.sendKey("F" + std::to_string(car));
  auto rowOf = [](int car, int lap) { return (car <= 4 ? 3 : 13) + lap; };
  auto columnOf = [](int car) { return kColumns[(car - 1) % 4]; };
  for (int car = 1; car <= 8; ++car) {
    ASSERT_TRUE(waitForRunningLap(session, rowOf(car, 1), columnOf(car), 0))
        << "car " << car << "\n"
        << session.screenText();
  }

  // Storm one: each car's key once in the middle of it, so each must record exactly one lap.
  const auto start = std::chrono::steady_clock::now();
  resizeStorm(session, random, [&](int i) {
    if (i % 10 == 5 && i / 10 < 8) session.sendKey("F" + std::to_string(i / 10 + 1));
  });
  const double stormSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int laps = 0;
  for (int car = 1; car <= 8; ++car) {
    const int row = rowOf(car, 1);
    const auto column = static_cast<std::size_t>(columnOf(car));
    const bool shown = session.waitUntil(
        [&] {
          return session.rowText(row).substr(column - 6, 3) == "  1" &&
                 secondsOfText(lapTextAt(session, row, static_cast<int>(column))) >= 0 &&
                 secondsOfText(lapTextAt(session, row + 1, static_cast<int>(column))) >= 0;
        },
        kPatience);
    EXPECT_TRUE(shown) << "car " << car << "\n" << session.screenText();
    laps += shown ? 1 : 0;
  }
  std::printf(
      "resize storm: 100 resizes in %.2f s with 8 car keys pressed; laps recorded %d of 8\n",
      stormSeconds, laps);
  EXPECT_EQ(session.rowText(24).substr(0, 16), kElapsedLabel);

  // Storm two: the screen comes back as it was drawn, but for what the clock moved on.
  session.drain(0.3);
  const std::vector<std::string> before = withoutClock(session);
  resizeStorm(session, random);
  EXPECT_TRUE(session.waitUntil([&] { return withoutClock(session) == before; }, kPatience))
      << "before:\n"
      <<
      [&] {
        std::string t;
        for (const auto& r : before) t += r + "\n";
        return t;
      }()
      << "after:\n"
      << session.screenText();
  EXPECT_TRUE(matches(trimmed(session.rowText(24)), "  ELAPSED TIME =  #:%#."))
      << session.rowText(24);

  // Storm three on the main menu, which nothing changes: the very same screen.
  session.sendKey("F10");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.drain(0.3);
  const std::string menu = session.screenText();
  resizeStorm(session, random);
  EXPECT_TRUE(session.waitUntil([&] { return session.screenText() == menu; }, kPatience))
      << session.screenText();

  // The report holds each car's one lap.
  session.send("8");
  ASSERT_TRUE(session.waitForRowContaining(10, "'name.suf'? ", kPatience)) << session.screenText();
  session.send("storm.txt\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  const std::vector<std::string> report = reportLines(session.directory() + "/storm.txt");
  ASSERT_GE(report.size(), 13u);
  const std::string cell = "  1   #:%#.### ";
  const std::string fullRow = cell + "   " + cell + "   " + cell + "   " + cell;
  EXPECT_TRUE(matches(report[4], fullRow)) << report[4];
  EXPECT_TRUE(matches(report[7], fullRow)) << report[7];
  EXPECT_FALSE(session.exited());
}

}  // namespace
}  // namespace korvelin::e2e
