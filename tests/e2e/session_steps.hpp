// Steps through the program's screens that several end-to-end tests share: the units
// question, the identifier screen and the timing screen, with the texts that tell each apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "report/report.hpp"
#include "support/pty_session.hpp"
#include "support/stepped_clock.hpp"

namespace korvelin::e2e {

inline constexpr std::string_view kUnitsQuestion = "  ENTER 'm' FOR METRIC OR 'i' FOR ENGLISH??";
inline constexpr std::string_view kMenuTop = "  PRESS KEY TO SELECT";
inline constexpr std::string_view kMenuLast =
    "  (9)                                    (ESC)  QUIT";
inline constexpr std::string_view kIdentifierLast = "  (9)  CONTINUE";
inline constexpr std::string_view kElapsedLabel = "  ELAPSED TIME =";

/// Generous bounds for the program to show a change; no test asserts how fast it is.
inline constexpr double kPatience = 15;

/// A session in directory whose program reads the stepped clock's time.
inline PtySession::Options onClock(const SteppedClock& clock, const std::string& directory) {
  PtySession::Options options;
  options.environment = clock.environment();
  options.directory = directory;
  return options;
}

/// Answers the units question and waits for the main menu.
inline void reachMainMenu(PtySession& session, std::string_view units = "i") {
  ASSERT_TRUE(session.waitForRow(10, kUnitsQuestion, kPatience)) << session.screenText();
  session.send(std::string(units) + "\r");
  ASSERT_TRUE(session.waitForRow(22, kMenuLast, kPatience)) << session.screenText();
}

/// The text without its blanks at the end.
inline std::string trimmed(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

/// True when the screen shows the main menu with nothing over it (row 25 not looked at: Ctrl+T
/// in line input shows or hides the key legend there).
inline bool showsMainMenu(const PtySession& session) {
  return session.rowTrimmed(13) == kMenuTop && session.rowTrimmed(22) == kMenuLast &&
         session.rowTrimmed(10).empty() && session.rowTrimmed(11).empty();
}

/// Whether text has pattern's length and fits it: '#' stands for any digit, '%' for a digit 0
/// to 5 (the tens of seconds), every other character for itself.
inline bool matches(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (pattern[i] == '#'   ? c < '0' || c > '9'
        : pattern[i] == '%' ? c < '0' || c > '5'
                            : c != pattern[i]) {
      return false;
    }
  }
  return true;
}

/// The nine characters of a lap time or running lap at row, column.
inline std::string lapTextAt(const PtySession& session, int row, int column) {
  return session.rowText(row).substr(static_cast<std::size_t>(column - 1), 9);
}

/// The whole seconds of a running lap (" 0:07.000") or of a lap text, -1 when it is none.
inline double secondsOfText(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return -1;
  const std::string minutes(text.substr(0, colon));
  const std::string seconds(text.substr(colon + 1));
  if (minutes.find_first_not_of(' ') == std::string::npos || seconds.empty()) return -1;
  return std::atof(minutes.c_str()) * 60 + std::atof(seconds.c_str());
}

/// Opens the identifier screen from the main menu, names the cars given (car number and
/// identifier, typed and ended with Enter) and goes on to the timing screen with 9.
inline void enterTimingScreen(PtySession& session,
                              const std::vector<std::pair<int, std::string>>& names) {
  session.send("2");
  ASSERT_TRUE(session.waitForRow(22, kIdentifierLast, kPatience)) << session.screenText();
  for (const auto& [car, name] : names) {
    session.send(std::to_string(car));
    ASSERT_TRUE(session.waitForRowContaining(10, "Identifier =?", kPatience))
        << session.screenText();
    session.send(name + "\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.rowTrimmed(10).empty(); }, kPatience))
        << session.screenText();
  }
  session.send("9");
  ASSERT_TRUE(session.waitForRowContaining(24, kElapsedLabel, kPatience)) << session.screenText();
  ASSERT_TRUE(session.waitForRowContaining(25, "10Quit", kPatience)) << session.screenText();
}

/// Presses F9 on the timing screen and waits until the run's elapsed time shows.
inline void startRun(PtySession& session) {
  session.sendKey("F9");
  ASSERT_TRUE(session.waitUntil([&] { return secondsOfText(session.rowText(24).substr(17)) >= 0; },
                                kPatience))
      << session.screenText();
}

/// Waits until the running lap at row, column shows at least the given whole seconds.
inline bool waitForRunningLap(PtySession& session, int row, int column, double seconds) {
  return session.waitUntil(
      [&] { return secondsOfText(lapTextAt(session, row, column)) >= seconds; }, kPatience);
}

/// On the main menu with an English run: sets the track length to 0.75 miles with key 7, then
/// saves the report under name with key 8, back to the main menu.
inline void saveReport(PtySession& session, const std::string& name) {
  session.send("7");
  ASSERT_TRUE(session.waitForRow(10, "   Enter track length in miles?", kPatience))
      << session.screenText();
  session.send("0.75\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
  session.send("8");
  ASSERT_TRUE(
      session.waitForRowContaining(10, std::string(report::kFileNamePrompt) + "? ", kPatience))
      << session.screenText();
  session.send(name + "\r");
  ASSERT_TRUE(session.waitUntil([&] { return showsMainMenu(session); }, kPatience))
      << session.screenText();
}

/// The file's lines, split at CR LF; endsWithLineEnd tells whether the last line had one.
inline std::vector<std::string> reportLines(const std::string& path,
                                            bool* endsWithLineEnd = nullptr) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (endsWithLineEnd != nullptr) {
    *endsWithLineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  }
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace korvelin::e2e
