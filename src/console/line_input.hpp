// Line input: the prompt, one line edited on the screen with the keys of the keyboard queue,
// and the line read as one item, asked for again until it reads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.hpp"

namespace korvelin::console {

class Keyboard;
class Screen;
class Terminal;

class LineInput {
 public:
  /// The longest line that line input takes.
  static constexpr std::size_t kLineLength = LineEditor::kMaxLength;

  /// waitForKeystroke blocks until a keystroke has been taken in (the console's one wait).
  LineInput(Screen& screen, Keyboard& keyboard, Terminal& terminal,
            std::function<void()> waitForKeystroke);

  /// Prints prompt and "? ", edits one line and reads it as one text item, asking again with
  /// "Redo from start" until it can.
  std::string inputText(std::string_view prompt);
  /// As inputText, but reads the line as one number, rounded to single precision.
  float inputNumber(std::string_view prompt);

  /// True while a line is being edited: the terminal's cursor shows then.
  bool editing() const { return editing_; }

 private:
  std::string editLine();
  template <typename Item>
  Item inputItem(std::string_view prompt, std::optional<Item> (*read)(std::string_view));

  Screen& screen_;
  Keyboard& keyboard_;
  Terminal& terminal_;
  std::function<void()> waitForKeystroke_;
  bool editing_ = false;
};

}  // namespace korvelin::console
