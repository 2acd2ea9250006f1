#include "console/line_editor.hpp"

namespace korvelin::console {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlT = 20;
constexpr std::uint8_t kEsc = 27;
// A PC keyboard gives 127 only for Ctrl+Backspace, which is no character the user means to
// type, so it is refused like any other unassigned key.
constexpr std::uint8_t kCtrlBackspace = 127;

bool printable(std::uint8_t code) { return code >= 32 && code != kCtrlBackspace; }

bool isBlank(char ch) { return ch == ' '; }

}  // namespace

EditOutcome LineEditor::apply(const Key& key) {
  EditOutcome outcome;
  const std::size_t before = position_;
  const std::string old = line_;
  auto finish = [&] {
    outcome.changed = line_ != old || position_ != before;
    return outcome;
  };
  // Puts one character at the edit position; false when the line is full.
  auto put = [&](char ch, bool insert) {
    if (!insert && position_ < line_.size()) {
      line_[position_++] = ch;
      return true;
    }
    if (line_.size() >= kMaxLength) return false;
    line_.insert(position_++, 1, ch);
    return true;
  };

  if (!key.extended()) {
    const std::uint8_t code = key.code;
    if (printable(code)) {
      if (!put(static_cast<char>(code), insert_)) outcome.bell = true;
      return finish();
    }
    switch (code) {
      case kEnter:
        insert_ = false;
        outcome.done = true;
        return finish();
      case kBackspace:
        if (position_ > 0) {
          line_.erase(--position_, 1);
        } else if (!line_.empty()) {
          line_.erase(0, 1);
        }
        return finish();
      case kTab: {
        // Tab inserts in either mode: it adds blanks, it never covers what is there.
        const std::size_t stop = (position_ / 8 + 1) * 8;
        while (position_ < stop) {
          if (!put(' ', true)) {
            outcome.bell = true;
            break;
          }
        }
        return finish();
      }
      case kCtrlT:
        outcome.toggleLegend = true;
        return finish();
      case kEsc:
        insert_ = false;
        line_.clear();
        position_ = 0;
        return finish();
      default:
        outcome.bell = true;
        return finish();
    }
  }

  switch (key.scan) {
    case scan::Insert:
      insert_ = !insert_;
      return finish();
    case scan::Delete:
      if (position_ < line_.size()) line_.erase(position_, 1);
      return finish();
    case scan::CtrlEnd:
      insert_ = false;
      line_.erase(position_);
      return finish();
    case scan::Left:
      insert_ = false;
      if (position_ > 0) --position_;
      return finish();
    case scan::Right:
      insert_ = false;
      if (position_ < line_.size()) {
        ++position_;
      } else if (!put(' ', true)) {
        outcome.bell = true;
      }
      return finish();
    case scan::Home:
      insert_ = false;
      position_ = 0;
      return finish();
    case scan::End:
      insert_ = false;
      position_ = line_.size();
      return finish();
    case scan::CtrlLeft:
      // To the first character of the word before the edit position; words are runs of
      // characters other than blanks.
      insert_ = false;
      while (position_ > 0 && isBlank(line_[position_ - 1])) --position_;
      while (position_ > 0 && !isBlank(line_[position_ - 1])) --position_;
      return finish();
    case scan::CtrlRight:
      // To the first character of the next word, or the end of the line.
      insert_ = false;
      while (position_ < line_.size() && !isBlank(line_[position_])) ++position_;
      while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
      return finish();
    default:
      outcome.bell = true;
      return finish();
  }
}

}  // namespace korvelin::console
