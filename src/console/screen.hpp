// The 80x25 text screen as the program sees it: cells, cursor, colours, key legend. No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvelin::console {

/// One character cell: a code page 437 byte and a PC colour attribute.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;  ///< background * 16 + foreground, PC text palette.

  bool operator==(const Cell&) const = default;
};

/// The colour attribute of foreground 0..15 on background 0..7.
constexpr std::uint8_t colourAttr(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 7) << 4 | (foreground & 15));
}

/// The text screen: rows 1 to 24 form the text window, which scrolls and clears; row 25 holds
/// the key legend. Rows and columns count from 1.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 24;
  static constexpr int kLegendRow = 25;
  static constexpr int kKeys = 10;
  static constexpr std::size_t kLabelLength = 15;
  static constexpr std::uint8_t kLegendAttr = colourAttr(0, 7);

  Screen();

  /// Blanks rows 1 to 24 in the current background, redraws or blanks row 25, cursor home.
  void clearScreen();
  /// Puts the cursor at a cell; ends any past-the-end state.
  void moveCursor(int row, int column);
  /// Writes text at the cursor in the current colours, wrapping at column 80 and scrolling the
  /// text window from row 24; with endLine the cursor then goes to column 1 of the next row.
  void printText(std::string_view text, bool endLine);
  /// Sets the colours of later output.
  void setColours(int foreground, int background);

  /// Stores the first 15 characters of text as key's label (1 to 10); redraws a shown legend.
  void setKeyLabel(int key, std::string_view text);
  /// Shows the key legend on row 25 if it is hidden.
  void showKeyLegend();
  /// Hides the key legend and blanks row 25 if it is shown.
  void hideKeyLegend();

  /// Writes text into row from column in the current colours, cut at the row's end, without
  /// moving the cursor or scrolling: for a notice that must not disturb what is being drawn.
  void putText(int row, int column, std::string_view text);

  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  /// The 80 characters of a row.
  std::string rowText(int row) const;
  int cursorRow() const { return row_; }
  /// The cursor column, 81 while the cursor is past the end of a full row.
  int cursorColumn() const { return column_; }
  std::uint8_t currentAttr() const { return attr_; }
  bool legendShown() const { return legendShown_; }
  const std::string& keyLabel(int key) const { return labels_[key - 1]; }

  /// How often the text window has scrolled since the screen was made.
  std::uint64_t scrollCount() const { return scrolls_; }

  /// Rows changed since the last clearDirty: bit r - 1 stands for row r.
  std::uint32_t dirtyRows() const { return dirty_; }
  void clearDirty() { dirty_ = 0; }

 private:
  void nextRow();
  void scrollTextWindow();
  void drawLegend();
  void blankRow(int row);
  void put(std::uint8_t ch);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::array<std::string, kKeys> labels_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attr_ = colourAttr(7, 0);
  bool legendShown_ = false;
  std::uint64_t scrolls_ = 0;
  std::uint32_t dirty_ = (1u << kRows) - 1;
};

}  // namespace korvelin::console
