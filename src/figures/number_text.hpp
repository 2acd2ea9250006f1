// Numbers turned into text the way the program writes them everywhere.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::figures {

/// The text of a single-precision number: a sign character (blank or "-"), then at most seven
/// significant digits (half up on the eighth) with trailing fraction zeros dropped and no 0
/// before the point (" .5"), or the exponent form (" 1E+07", " 1.5E-08") when the plain form
/// would need more than seven digits before the point or more than seven places after it.
std::string numberText(float value);

/// numberText without its leading blank (a negative value keeps its "-").
std::string wholeNumberText(float value);

/// Fills the formatted number field in format: the first run of "#" places (with an optional
/// point) is replaced by value, rounded half away from zero at the field's last place and
/// right-aligned with blanks, "-" taking one place; when the integer part does not fit, "%"
/// and the whole number without blanks. The text before and after the field is copied.
/// Examples: (" ##", 1) gives "  1", (" ##", 100) gives " %100", ("###.###", 0.5) "  0.500".
std::string formatNumberField(std::string_view format, float value);

}  // namespace korvelin::figures
