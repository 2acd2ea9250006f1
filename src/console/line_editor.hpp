// Editing one line of input: keys in, the line and the edit position out. It draws nothing.
#pragma once

#include <cstddef>
#include <string>

#include "console/keys.hpp"

namespace korvelin::console {

/// What one editing key did.
struct EditOutcome {
  bool changed = false;       ///< The line or the edit position changed.
  bool bell = false;          ///< The key was refused; the bell sounds.
  bool done = false;          ///< Enter ended the entry.
  bool toggleLegend = false;  ///< Ctrl+T: the key legend is to be shown or hidden.
};

/// A line of at most 255 characters in overwrite or insert mode. Function keys are not
/// handled here: the console types a labelled key's label as ordinary characters and
/// ignores the others before they reach the editor.
class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  EditOutcome apply(const Key& key);

  const std::string& line() const { return line_; }
  /// Index of the edit position in the line, 0 to line().size().
  std::size_t position() const { return position_; }
  bool insertMode() const { return insert_; }

 private:
  std::string line_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace korvelin::console
