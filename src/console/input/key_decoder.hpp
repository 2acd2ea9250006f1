// Turns the bytes a terminal sends for keystrokes into the console's PC keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.hpp"

namespace korvelin::console {

/// One decoded keystroke, or a typed character the program cannot take (the bell sounds).
struct DecodedKey {
  Key key;
  bool refused = false;  ///< A character code page 437 lacks, or bytes that are no character.

  bool operator==(const DecodedKey&) const = default;
};

/// A decoder of terminal input: escape sequences of xterm, the Linux console, rxvt, tmux and
/// screen, and the current terminal's own key strings, all through one table; UTF-8 (or
/// Latin-1) characters into code page 437. It does no I/O and keeps the bytes of a sequence
/// that has not ended yet until more bytes or the end of the escape delay tell what it is.
/// Terminal strings (OSC, DCS, SOS, PM, APC) are dropped whole up to BEL or ESC \, whatever
/// their length and however many reads they take, without keeping any of their bytes.
class KeyDecoder {
 public:
  /// How long after the last byte a pending ESC counts as the ESC key on its own.
  static constexpr double kEscapeDelay = 0.025;

  /// The longest byte sequence that is read as one key; the decoder never holds back more.
  static constexpr std::size_t kLongestSequence = 24;

  /// A decoder for a terminal that sends UTF-8 (true) or one byte per character (false).
  explicit KeyDecoder(bool utf8 = true);

  /// The terminfo capabilities whose strings addTerminfoKey takes.
  static std::vector<std::string> terminfoCapabilities();

  /// Adds the current terminal's string for a key capability ("kf1", "kcuu1"...); strings
  /// that do not start with ESC, or are too long to be a key, are left out.
  void addTerminfoKey(std::string_view capability, std::string_view bytes);

  /// Takes bytes that arrived and appends every keystroke they complete.
  void feed(std::string_view bytes, std::vector<DecodedKey>& out);

  /// Tells that no byte came within kEscapeDelay: a pending ESC is the ESC key, an unfinished
  /// sequence is dropped, an unfinished character refused; the decoder is then as new.
  void flush(std::vector<DecodedKey>& out);

  /// True while bytes wait for the rest of their sequence; then call flush after the delay.
  bool incomplete() const { return !pending_.empty(); }

  /// The number of bytes held back for the rest of their sequence.
  std::size_t pendingSize() const { return pending_.size(); }

 private:
  struct Meaning {
    std::uint8_t row;   // index into the key table
    std::uint8_t mods;  // xterm modifier bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
  };
  struct Match {
    std::size_t length = 0;  // bytes of the longest complete entry; 0 for none
    Meaning meaning{};
    bool longerPossible = false;  // the bytes so far also begin a longer entry
  };

  void decode(bool final, std::vector<DecodedKey>& out);
  std::size_t step(std::string_view p, bool final, std::vector<DecodedKey>& out);
  std::size_t stepEscape(std::string_view p, bool final, std::vector<DecodedKey>& out);
  std::size_t stepCharacter(std::string_view p, bool final, std::vector<DecodedKey>& out);
  std::size_t stepString(std::string_view p, bool final);
  Match match(std::string_view p) const;
  void add(const std::string& bytes, Meaning meaning);

  std::map<std::string, Meaning, std::less<>> sequences_;
  std::string pending_;
  bool utf8_;
  bool discarding_ = false;  // inside an overlong control sequence, until its final byte
  bool inString_ = false;    // inside a terminal string, until its terminator
};

/// What the first bytes of p say as UTF-8: length 0 means more bytes are needed; otherwise
/// length bytes make one character, valid or not (codePoint is then the character).
struct Utf8Result {
  std::size_t length = 0;
  bool valid = false;
  char32_t codePoint = 0;
};
Utf8Result decodeUtf8(std::string_view p);

}  // namespace korvelin::console
