#include "console/line_input.hpp"

#include <algorithm>
#include <cstdint>

#include "console/keyboard.hpp"
#include "console/line_items.hpp"
#include "console/screen.hpp"
#include "console/terminal.hpp"

namespace korvelin::console {
namespace {

bool isUnlabelledExtra(const Key& key) {
  return key.extended() && (key.scan == scan::F11 || key.scan == scan::F12);
}

}  // namespace

LineInput::LineInput(Screen& screen, Keyboard& keyboard, Terminal& terminal,
                     std::function<void()> waitForKeystroke)
    : screen_(screen),
      keyboard_(keyboard),
      terminal_(terminal),
      waitForKeystroke_(std::move(waitForKeystroke)) {}

std::string LineInput::editLine() {
  // A prompt that filled its row exactly leaves the cursor past the end; the line then
  // starts on the next row, which is where its first character would go anyway.
  if (screen_.cursorColumn() > Screen::kColumns) screen_.printText("", true);
  int startRow = screen_.cursorRow();
  const int startColumn = screen_.cursorColumn();
  LineEditor editor;
  std::size_t drawn = 0;
  editing_ = true;

  // Prints the line from its start, blanking what a longer earlier version left, and keeps
  // track of the start when printing scrolled the text window.
  auto draw = [&](bool padded) {
    screen_.moveCursor(startRow, startColumn);
    const std::uint64_t scrolls = screen_.scrollCount();
    std::string text = editor.line();
    if (padded && drawn > text.size()) text.append(drawn - text.size(), ' ');
    screen_.printText(text, false);
    startRow -= static_cast<int>(screen_.scrollCount() - scrolls);
    drawn = editor.line().size();
  };
  auto placeCursor = [&] {
    const std::size_t index = static_cast<std::size_t>(startColumn - 1) + editor.position();
    const int row = startRow + static_cast<int>(index / Screen::kColumns);
    const int column = static_cast<int>(index % Screen::kColumns) + 1;
    if (row > Screen::kTextRows) {
      screen_.moveCursor(Screen::kTextRows, Screen::kColumns);
    } else {
      screen_.moveCursor(std::max(row, 1), column);
    }
  };

  placeCursor();
  for (;;) {
    const std::optional<Key> next = keyboard_.nextKey();
    if (!next) {
      waitForKeystroke_();
      continue;
    }
    const Key key = *next;
    if (const int fn = labelKey(key); fn != 0) {
      keyboard_.typeLabel(screen_.keyLabel(fn));
      continue;
    }
    if (isUnlabelledExtra(key)) continue;

    const EditOutcome outcome = editor.apply(key);
    if (outcome.bell) terminal_.bell();
    if (outcome.toggleLegend) {
      if (screen_.legendShown()) {
        screen_.hideKeyLegend();
      } else {
        screen_.showKeyLegend();
      }
    }
    if (outcome.changed || outcome.done) draw(true);
    if (outcome.done) break;
    placeCursor();
  }
  editing_ = false;
  // The cursor goes to the next row after the end of the line, the way printing ends a line.
  draw(false);
  screen_.printText("", true);
  return editor.line();
}

template <typename Item>
Item LineInput::inputItem(std::string_view prompt, std::optional<Item> (*read)(std::string_view)) {
  for (;;) {
    screen_.printText(prompt, false);
    screen_.printText("? ", false);
    const std::string line = editLine();
    if (std::optional<Item> item = read(line)) return *item;
    screen_.printText("", true);
    screen_.printText("Redo from start", true);
  }
}

std::string LineInput::inputText(std::string_view prompt) {
  return inputItem<std::string>(prompt, readTextItem);
}

float LineInput::inputNumber(std::string_view prompt) {
  return inputItem<float>(prompt, readNumberItem);
}

}  // namespace korvelin::console
