// Code page 437, the PC character set, and its Unicode glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin::charset {

/// The Unicode character that shows the code page 437 byte b on a Unicode terminal; NUL shows
/// as a blank, the other control positions as the PC's graphic symbols (1 is a smiling face).
char32_t cp437ToUnicode(std::uint8_t b);

/// The code page 437 byte of a typed character, if the code page has it. Only printable
/// positions are returned (32 to 126, 128 to 255): the PC symbols that share the control
/// positions 1 to 31 and 127 are not, so a typed pilcrow can never act as Ctrl+T.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

/// Appends the character c to out in UTF-8.
void appendUtf8(std::string& out, char32_t c);

/// Code page 437 text, as the keyboard types it, in UTF-8: the form a file name takes on the
/// file system. Positions 32 to 126 and 128 to 255 become their glyphs; the control positions
/// stay the control characters they are, never the PC symbols shown for them.
std::string cp437ToUtf8(std::string_view text);

/// The first count characters of a UTF-8 text in code page 437, as they would be typed: a
/// character the code page lacks (or a byte that is no UTF-8) becomes '?'.
std::string utf8ToCp437(std::string_view text, std::size_t count);

}  // namespace korvelin::charset
