/*
 * Keeps the text screen as a grid of cells in memory and records which rows have changed. Printed
 * text goes through put one character at a time, and nextRow decides whether the cursor steps down
 * or the text window scrolls. The legend and putText write their cells directly, so neither
 * advances the cursor. Whatever alters a row also sets its bit in dirty_, which a reader of the
 * screen relies on to find the changes.
 */
#include "console/screen.hpp"

#include <algorithm>

namespace korvelin::console {

Screen::Screen() {
  for (int row = 1; row <= kRows; ++row) blankRow(row);
}

void Screen::blankRow(int row) {
  // A blank takes the current background; its foreground does not show.
  cells_[row - 1].fill(Cell{' ', attr_});
  dirty_ |= 1u << (row - 1);
}

void Screen::clearScreen() {
  for (int row = 1; row <= kTextRows; ++row) blankRow(row);
  if (legendShown_) {
    drawLegend();
  } else {
    blankRow(kLegendRow);
  }
  row_ = 1;
  column_ = 1;
}

// Out-of-range positions are pulled to the nearest allowed cell: with the legend shown, row 25
// becomes 24 and column 0 becomes 1.
void Screen::moveCursor(int row, int column) {
  const int lastRow = legendShown_ ? kTextRows : kRows;
  row_ = std::clamp(row, 1, lastRow);
  column_ = std::clamp(column, 1, kColumns);
}

void Screen::setColours(int foreground, int background) {
  attr_ = colourAttr(foreground, background);
}

void Screen::scrollTextWindow() {
  for (int row = 1; row < kTextRows; ++row) cells_[row - 1] = cells_[row];
  // Sets bits 0 to 23 for rows 1 to 24; bit 24, the legend row, is left as it was.
  dirty_ |= (1u << kTextRows) - 1;
  blankRow(kTextRows);
  ++scrolls_;
}

void Screen::nextRow() {
  // From row 25 (reachable only with the legend hidden) the next row is row 24 after a scroll.
  if (row_ >= kTextRows) {
    scrollTextWindow();
    row_ = kTextRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void Screen::put(std::uint8_t ch) {
  // The wrap waits for the next character. After 80 characters the column is 81, and an endLine
  // then moves down one row, not two.
  if (column_ > kColumns) nextRow();
  cells_[row_ - 1][column_ - 1] = Cell{ch, attr_};
  dirty_ |= 1u << (row_ - 1);
  ++column_;
}

void Screen::putText(int row, int column, std::string_view text) {
  if (row < 1 || row > kRows || column < 1) return;
  for (const char ch : text) {
    if (column > kColumns) break;
    cells_[row - 1][column - 1] = Cell{static_cast<std::uint8_t>(ch), attr_};
    ++column;
  }
  dirty_ |= 1u << (row - 1);
}

void Screen::printText(std::string_view text, bool endLine) {
  for (char ch : text) put(static_cast<std::uint8_t>(ch));
  if (endLine) nextRow();
}

void Screen::setKeyLabel(int key, std::string_view text) {
  // The key must be 1 to 10, as it is not checked here. Up to 15 characters are stored, though the
  // legend draws at most six.
  labels_[key - 1] = std::string(text.substr(0, kLabelLength));
  if (legendShown_) drawLegend();
}

void Screen::showKeyLegend() {
  if (legendShown_) return;
  legendShown_ = true;
  drawLegend();
  // The cursor cannot stand on the legend row.
  if (row_ == kLegendRow) row_ = kTextRows;
}

void Screen::hideKeyLegend() {
  if (!legendShown_) return;
  legendShown_ = false;
  blankRow(kLegendRow);
}

void Screen::drawLegend() {
  auto& legend = cells_[kLegendRow - 1];
  int column = 0;
  for (int key = 1; key <= kKeys; ++key) {
    const std::string number = std::to_string(key);
    for (char ch : number) legend[column++] = Cell{static_cast<std::uint8_t>(ch), attr_};
    // Key 10 has a two-digit number and so a field one shorter: nine keys take 1 + 6 + 1 cells,
    // the last 2 + 5 + 1, which fills the 80 columns exactly.
    const std::size_t width = key == kKeys ? 5 : 6;
    const std::string& label = labels_[key - 1];
    const std::uint8_t fieldAttr = label.empty() ? attr_ : kLegendAttr;
    for (std::size_t i = 0; i < width; ++i) {
      const char ch = i < label.size() ? label[i] : ' ';
      legend[column++] = Cell{static_cast<std::uint8_t>(ch), fieldAttr};
    }
    legend[column++] = Cell{' ', attr_};
  }
  dirty_ |= 1u << (kLegendRow - 1);
}

std::string Screen::rowText(int row) const {
  std::string text(kColumns, ' ');
  std::transform(cells_[row - 1].begin(), cells_[row - 1].end(), text.begin(),
                 [](const Cell& cell) { return static_cast<char>(cell.ch); });
  return text;
}

}  // namespace korvelin::console
