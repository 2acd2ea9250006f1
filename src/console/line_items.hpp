// Reading a finished input line as one item, text or number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvelin::console {

/// The line as one text item: leading blanks, tabs and line feeds skipped; a quoted item runs
/// to the next quote, otherwise to the first comma or the end with trailing blanks dropped.
/// Only blanks, tabs and line feeds may follow; otherwise there is no item.
std::optional<std::string> readTextItem(std::string_view line);

/// The line as one decimal number (sign, digits, point, fraction, exponent with E or D) rounded
/// to single precision; an empty line reads as 0, a value too small for single precision as 0,
/// and one too large is no item. Only blanks, tabs and line feeds may follow.
std::optional<float> readNumberItem(std::string_view line);

}  // namespace korvelin::console
