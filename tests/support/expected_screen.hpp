// Expected screens built by hand for the tests that compare whole screens: 25 rows of blanks
// into which the expected texts are put, and the identifier and timing screens of lap timing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"
#include "frame/main_screens.hpp"

namespace korvelin::expected {

/// A row's text without the blanks at its end.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

/// 25 rows of 80 blanks with texts put at given places.
class ExpectedScreen {
 public:
  ExpectedScreen() : rows_(console::Screen::kRows, std::string(console::Screen::kColumns, ' ')) {}

  ExpectedScreen& put(int row, int column, std::string_view text) {
    rows_[row - 1].replace(column - 1, text.size(), text);
    return *this;
  }
  /// The texts on the rows from firstRow down, from column 1.
  ExpectedScreen& lines(int firstRow, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) put(firstRow + static_cast<int>(i), 1, texts[i]);
    return *this;
  }
  /// The rows, 80 characters each.
  const std::vector<std::string>& rows() const { return rows_; }
  /// The rows without the blanks at their ends.
  std::vector<std::string> trimmedRows() const {
    std::vector<std::string> all;
    for (const std::string& r : rows_) all.push_back(trimmed(r));
    return all;
  }

 private:
  std::vector<std::string> rows_;
};

/// The key legend as it reads with these labels: the key number, the label field, a blank.
inline std::string legendText(const std::array<std::string, 10>& labels) {
  std::string text;
  for (int key = 1; key <= 10; ++key) {
    const std::size_t width = key == 10 ? 5 : 6;
    std::string field = labels[key - 1].substr(0, width);
    field.resize(width, ' ');
    text += std::to_string(key) + field + " ";
  }
  return text;
}

/// The identifier screen with these identifiers.
inline ExpectedScreen identifierScreen(const std::array<std::string, 8>& names) {
  static constexpr const char* kLabels[8] = {"    Car One  ", "    Car Two  ", "  Car Three  ",
                                             "   Car Four  ", "   Car Five  ", "   Car Six   ",
                                             "  Car Seven  ", "  Car Eight  "};
  static constexpr const char* kSelectionRows[9] = {
      "  (1)  Car One Identifier",   "  (2)  Car Two Identifier",   "  (3)  Car Three Identifier",
      "  (4)  Car Four Identifier",  "  (5)  Car Five Identifier",  "  (6)  Car Six Identifier",
      "  (7)  Car Seven Identifier", "  (8)  Car Eight Identifier", "  (9)  CONTINUE"};
  ExpectedScreen e;
  e.put(1, 1, frame::headerText());
  for (int car = 1; car <= 8; ++car) {
    const int row = 4 + (car - 1) % 4;
    const int column = car <= 4 ? 1 : 40;
    e.put(row, column, std::string(kLabels[car - 1]) + names[car - 1]);
  }
  e.put(13, 1, "  PRESS KEY TO SELECT");
  for (int i = 0; i < 9; ++i) e.put(14 + i, 1, kSelectionRows[i]);
  return e;
}

/// The timing screen with its headings for these eight-character names, no laps and this
/// legend.
inline ExpectedScreen timingScreen(const std::array<std::string, 8>& names,
                                   const std::string& legend) {
  static constexpr int kColumns[4] = {1, 19, 37, 54};
  ExpectedScreen e;
  e.put(1, 1, frame::headerText());
  for (int i = 0; i < 4; ++i) {
    const std::string lap = i == 0 ? " Lap " : "Lap ";
    e.put(3, kColumns[i], lap + names[i]);
    e.put(13, kColumns[i], lap + names[i + 4]);
  }
  e.put(24, 1, "  ELAPSED TIME =");
  e.put(25, 1, legend);
  return e;
}

}  // namespace korvelin::expected
