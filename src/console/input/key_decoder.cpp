#include "console/input/key_decoder.hpp"

#include <array>

#include "charset/cp437.hpp"

namespace korvelin::console {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 2;
constexpr std::uint8_t kCtrl = 4;
constexpr std::uint8_t kMeta = 8;

// One row per key. The forms a terminal may send for it:
// - ss3/csi: ESC O X and ESC [ X (unmodified), with modifiers ESC [ 1 ; m X and ESC O m X
//   (xterm, tmux, screen, Alacritty, kitty, GNOME Terminal, Konsole);
// - tilde: ESC [ n ~, with modifiers ESC [ n ; m ~ (xterm) or rxvt's ESC [ n $ / ^ / @;
//   tildeMods are modifiers implied by the number itself (the F13 to F20 codes of the Linux
//   console and rxvt are Shift+F3 to Shift+F10 there);
// - literal: an exact string, with the modifiers it stands for (the Linux console's F1 to F5,
//   rxvt's shifted and control arrows);
// - terminfo: the capability whose string the current terminal sends for the plain key.
// The PC codes: the plain key and the scan codes with Shift, Ctrl and Alt (0 where the PC
// keyboard has none, then the plain code is used).
struct Form {
  enum Kind : std::uint8_t { Ss3, Csi, Tilde, Literal } kind;
  const char* text;  // the final byte, the tilde number, or the literal string
  std::uint8_t mods = 0;
};

struct KeyRow {
  Key plain;
  std::uint8_t shift, ctrl, alt;
  const char* terminfo;
  std::array<Form, 6> forms;
};

constexpr Form none{Form::Literal, nullptr, 0};

constexpr Key ext(std::uint8_t s, bool keypad = false) { return extendedKey(s, keypad); }

// clang-format off
const KeyRow kKeys[] = {
    {ext(scan::F1), scan::ShiftF1, scan::CtrlF1, scan::AltF1, "kf1", {{{Form::Ss3, "P"}, {Form::Tilde, "11"}, {Form::Literal, "\x1b[[A"}, none, none, none}}},
    {ext(scan::F1 + 1), scan::ShiftF1 + 1, scan::CtrlF1 + 1, scan::AltF1 + 1, "kf2", {{{Form::Ss3, "Q"}, {Form::Tilde, "12"}, {Form::Literal, "\x1b[[B"}, none, none, none}}},
    {ext(scan::F1 + 2), scan::ShiftF1 + 2, scan::CtrlF1 + 2, scan::AltF1 + 2, "kf3", {{{Form::Ss3, "R"}, {Form::Tilde, "13"}, {Form::Literal, "\x1b[[C"}, {Form::Tilde, "25", kShift}, none, none}}},
    {ext(scan::F1 + 3), scan::ShiftF1 + 3, scan::CtrlF1 + 3, scan::AltF1 + 3, "kf4", {{{Form::Ss3, "S"}, {Form::Tilde, "14"}, {Form::Literal, "\x1b[[D"}, {Form::Tilde, "26", kShift}, none, none}}},
    {ext(scan::F1 + 4), scan::ShiftF1 + 4, scan::CtrlF1 + 4, scan::AltF1 + 4, "kf5", {{{Form::Tilde, "15"}, {Form::Literal, "\x1b[[E"}, {Form::Tilde, "28", kShift}, none, none, none}}},
    {ext(scan::F1 + 5), scan::ShiftF1 + 5, scan::CtrlF1 + 5, scan::AltF1 + 5, "kf6", {{{Form::Tilde, "17"}, {Form::Tilde, "29", kShift}, none, none, none, none}}},
    {ext(scan::F1 + 6), scan::ShiftF1 + 6, scan::CtrlF1 + 6, scan::AltF1 + 6, "kf7", {{{Form::Tilde, "18"}, {Form::Tilde, "31", kShift}, none, none, none, none}}},
    {ext(scan::F1 + 7), scan::ShiftF1 + 7, scan::CtrlF1 + 7, scan::AltF1 + 7, "kf8", {{{Form::Tilde, "19"}, {Form::Tilde, "32", kShift}, none, none, none, none}}},
    {ext(scan::F1 + 8), scan::ShiftF1 + 8, scan::CtrlF1 + 8, scan::AltF1 + 8, "kf9", {{{Form::Tilde, "20"}, {Form::Tilde, "33", kShift}, none, none, none, none}}},
    {ext(scan::F1 + 9), scan::ShiftF1 + 9, scan::CtrlF1 + 9, scan::AltF1 + 9, "kf10", {{{Form::Tilde, "21"}, {Form::Tilde, "34", kShift}, none, none, none, none}}},
    {ext(scan::F11), scan::ShiftF11, scan::CtrlF11, scan::AltF11, "kf11", {{{Form::Tilde, "23"}, none, none, none, none, none}}},
    {ext(scan::F12), scan::ShiftF12, scan::CtrlF12, scan::AltF12, "kf12", {{{Form::Tilde, "24"}, none, none, none, none, none}}},
    {ext(scan::Up), 0, 0, 0, "kcuu1", {{{Form::Csi, "A"}, {Form::Ss3, "A"}, {Form::Literal, "\x1b[a", kShift}, {Form::Literal, "\x1bOa", kCtrl}, none, none}}},
    {ext(scan::Down), 0, 0, 0, "kcud1", {{{Form::Csi, "B"}, {Form::Ss3, "B"}, {Form::Literal, "\x1b[b", kShift}, {Form::Literal, "\x1bOb", kCtrl}, none, none}}},
    {ext(scan::Right), 0, scan::CtrlRight, 0, "kcuf1", {{{Form::Csi, "C"}, {Form::Ss3, "C"}, {Form::Literal, "\x1b[c", kShift}, {Form::Literal, "\x1bOc", kCtrl}, none, none}}},
    {ext(scan::Left), 0, scan::CtrlLeft, 0, "kcub1", {{{Form::Csi, "D"}, {Form::Ss3, "D"}, {Form::Literal, "\x1b[d", kShift}, {Form::Literal, "\x1bOd", kCtrl}, none, none}}},
    {ext(scan::Home), 0, scan::CtrlHome, 0, "khome", {{{Form::Csi, "H"}, {Form::Ss3, "H"}, {Form::Tilde, "1"}, {Form::Tilde, "7"}, none, none}}},
    {ext(scan::End), 0, scan::CtrlEnd, 0, "kend", {{{Form::Csi, "F"}, {Form::Ss3, "F"}, {Form::Tilde, "4"}, {Form::Tilde, "8"}, none, none}}},
    {ext(scan::Insert), 0, 0, 0, "kich1", {{{Form::Tilde, "2"}, none, none, none, none, none}}},
    {ext(scan::Delete), 0, 0, 0, "kdch1", {{{Form::Tilde, "3"}, none, none, none, none, none}}},
    {ext(scan::PageUp), 0, scan::CtrlPageUp, 0, "kpp", {{{Form::Tilde, "5"}, none, none, none, none, none}}},
    {ext(scan::PageDown), 0, scan::CtrlPageDown, 0, "knp", {{{Form::Tilde, "6"}, none, none, none, none, none}}},
    // The numeric keypad in application mode: only here does a terminal tell its arrows
    // (keys 8, 4, 6, 2) from the grey ones; its other keys type their characters.
    {ext(scan::Up, true), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOx"}, none, none, none, none, none}}},
    {ext(scan::Left, true), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOt"}, none, none, none, none, none}}},
    {ext(scan::Right, true), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOv"}, none, none, none, none, none}}},
    {ext(scan::Down, true), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOr"}, none, none, none, none, none}}},
    {charKey('0'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOp"}, none, none, none, none, none}}},
    {charKey('1'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOq"}, none, none, none, none, none}}},
    {charKey('3'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOs"}, none, none, none, none, none}}},
    {charKey('5'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOu"}, none, none, none, none, none}}},
    {charKey('7'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOw"}, none, none, none, none, none}}},
    {charKey('9'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOy"}, none, none, none, none, none}}},
    {charKey(13), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOM"}, none, none, none, none, none}}},
    {charKey('*'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOj"}, none, none, none, none, none}}},
    {charKey('+'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOk"}, none, none, none, none, none}}},
    {charKey(','), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOl"}, none, none, none, none, none}}},
    {charKey('-'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOm"}, none, none, none, none, none}}},
    {charKey('.'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOn"}, none, none, none, none, none}}},
    {charKey('/'), 0, 0, 0, nullptr, {{{Form::Literal, "\x1bOo"}, none, none, none, none, none}}},
};
// clang-format on

constexpr std::size_t kRowCount = sizeof(kKeys) / sizeof(kKeys[0]);
static_assert(kRowCount < 256);

// The PC keyboard's own order when several shift keys are held: Alt, then Ctrl, then Shift.
Key resolve(const KeyRow& row, std::uint8_t mods) {
  if ((mods & (kAlt | kMeta)) && row.alt) return extendedKey(row.alt);
  if ((mods & kCtrl) && row.ctrl) return extendedKey(row.ctrl);
  if ((mods & kShift) && row.shift) return extendedKey(row.shift);
  return row.plain;
}

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
// The second bytes of ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM) and ESC _ (APC).
bool isStringIntroducer(unsigned char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}
bool isParameterByte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(unsigned char c) { return c >= 0x20 && c <= 0x2F; }

}  // namespace

Utf8Result decodeUtf8(std::string_view p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  std::size_t length;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return {1, true, lead};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return {1, false, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= p.size()) return {0, false, 0};
    const auto c = static_cast<unsigned char>(p[i]);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return {i, false, 0};
    cp = cp << 6 | (c & 0x3F);
  }
  return {length, true, cp};
}

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {
  for (std::size_t r = 0; r < kRowCount; ++r) {
    const auto row = static_cast<std::uint8_t>(r);
    for (const Form& form : kKeys[r].forms) {
      if (form.text == nullptr) continue;
      const std::string t = form.text;
      switch (form.kind) {
        case Form::Ss3:
        case Form::Csi:
          add(std::string{kEsc, form.kind == Form::Ss3 ? 'O' : '['} + t, {row, form.mods});
          for (int m = 2; m <= 16; ++m) {
            const auto mods = static_cast<std::uint8_t>(form.mods | (m - 1));
            add("\x1b[1;" + std::to_string(m) + t, {row, mods});
            add("\x1bO" + std::to_string(m) + t, {row, mods});
          }
          break;
        case Form::Tilde:
          add("\x1b[" + t + "~", {row, form.mods});
          for (int m = 2; m <= 16; ++m) {
            add("\x1b[" + t + ";" + std::to_string(m) + "~",
                {row, static_cast<std::uint8_t>(form.mods | (m - 1))});
          }
          add("\x1b[" + t + "$", {row, static_cast<std::uint8_t>(form.mods | kShift)});
          add("\x1b[" + t + "^", {row, static_cast<std::uint8_t>(form.mods | kCtrl)});
          add("\x1b[" + t + "@", {row, static_cast<std::uint8_t>(form.mods | kCtrl | kShift)});
          break;
        case Form::Literal:
          add(t, {row, form.mods});
          break;
      }
    }
  }
}

std::vector<std::string> KeyDecoder::terminfoCapabilities() {
  std::vector<std::string> names;
  for (const KeyRow& row : kKeys) {
    if (row.terminfo != nullptr) names.emplace_back(row.terminfo);
  }
  return names;
}

void KeyDecoder::addTerminfoKey(std::string_view capability, std::string_view bytes) {
  if (bytes.size() < 2 || bytes.size() > kLongestSequence || bytes[0] != kEsc) return;
  for (std::size_t r = 0; r < kRowCount; ++r) {
    if (kKeys[r].terminfo != nullptr && capability == kKeys[r].terminfo) {
      // The terminal's own description wins over the general table.
      sequences_[std::string(bytes)] = {static_cast<std::uint8_t>(r), 0};
      return;
    }
  }
}

void KeyDecoder::add(const std::string& bytes, Meaning meaning) {
  sequences_.emplace(bytes, meaning);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedKey>& out) {
  pending_.append(bytes);
  decode(false, out);
}

void KeyDecoder::flush(std::vector<DecodedKey>& out) {
  decode(true, out);
  pending_.clear();
  discarding_ = false;
  inString_ = false;
}

void KeyDecoder::decode(bool final, std::vector<DecodedKey>& out) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = step(std::string_view(pending_).substr(at), final, out);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
}

KeyDecoder::Match KeyDecoder::match(std::string_view p) const {
  Match m;
  const std::size_t longest = std::min(p.size(), kLongestSequence);
  for (std::size_t len = 2; len <= longest; ++len) {
    auto it = sequences_.find(p.substr(0, len));
    if (it != sequences_.end()) {
      m.length = len;
      m.meaning = it->second;
    }
  }
  if (p.size() < kLongestSequence) {
    // The first entry after p itself: p may be a whole entry and also begin a longer one.
    auto it = sequences_.upper_bound(p);
    m.longerPossible = it != sequences_.end() && it->first.size() > p.size() &&
                       std::string_view(it->first).substr(0, p.size()) == p;
  }
  return m;
}

// Returns the bytes used from the front of p, or 0 when p needs more bytes to tell.
std::size_t KeyDecoder::step(std::string_view p, bool final, std::vector<DecodedKey>& out) {
  if (inString_) {
    const std::size_t used = stepString(p, final);
    // A string that an ESC ended right at the front: that ESC begins what follows.
    if (used > 0 || inString_) return used;
  }
  if (discarding_) {
    const auto c = static_cast<unsigned char>(p[0]);
    if (isParameterByte(c) || isIntermediateByte(c)) return 1;
    discarding_ = false;
    if (isFinalByte(c)) return 1;
  }
  if (p[0] == kEsc) return stepEscape(p, final, out);
  return stepCharacter(p, final, out);
}

std::size_t KeyDecoder::stepEscape(std::string_view p, bool final, std::vector<DecodedKey>& out) {
  if (p.size() == 1) {
    if (!final) return 0;
    out.push_back({charKey(27)});
    return 1;
  }
  const Match m = match(p);
  if (m.longerPossible && !final) return 0;
  if (m.length > 0) {
    out.push_back({resolve(kKeys[m.meaning.row], m.meaning.mods)});
    return m.length;
  }

  const auto second = static_cast<unsigned char>(p[1]);
  if (isStringIntroducer(second)) {
    // OSC, DCS, SOS, PM or APC: a terminal's report or a pasted control string, never keys.
    inString_ = true;
    return 2;
  }
  if (second == 0x1b) {
    // ESC before a key sequence is the Meta prefix of rxvt and of terminals set to send
    // Alt that way; ESC before anything else was the ESC key pressed on its own.
    const Match inner = match(p.substr(1));
    if (inner.longerPossible && !final) return 0;
    if (inner.length > 0) {
      out.push_back({resolve(kKeys[inner.meaning.row], inner.meaning.mods | kAlt)});
      return inner.length + 1;
    }
    out.push_back({charKey(27)});
    return 1;
  }
  if (second == '[' || second == 'O') {
    // A control sequence not in the table: find its end and drop it whole.
    std::size_t i = 2;
    if (second == '[' && p.size() > 2 && p[2] == '[') {
      // The Linux console's ESC [ [ and one letter.
      if (p.size() == 3) return final ? 3 : 0;
      return isFinalByte(static_cast<unsigned char>(p[3])) ? 4 : 3;
    }
    while (i < p.size() && isParameterByte(static_cast<unsigned char>(p[i]))) ++i;
    if (second == '[') {
      while (i < p.size() && isIntermediateByte(static_cast<unsigned char>(p[i]))) ++i;
    }
    if (i >= kLongestSequence) {
      // A control sequence this long is no keystroke; it is dropped up to its final byte.
      discarding_ = true;
      return i;
    }
    if (i == p.size()) return final ? i : 0;
    // A final byte ends the sequence; any other byte breaks it off and is read anew.
    return isFinalByte(static_cast<unsigned char>(p[i])) ? i + 1 : i;
  }
  if (second >= 0x80 && utf8_) {
    // Alt with a non-ASCII character: no PC key; the whole character goes with the ESC.
    const Utf8Result r = decodeUtf8(p.substr(1));
    if (r.length == 0) return final ? p.size() : 0;
    return 1 + r.length;
  }
  // Alt with an ASCII key (ESC and one byte): no key of the console; dropped.
  return 2;
}

// Inside a terminal string: everything up to its end is dropped, however long, and nothing of
// it is kept. BEL or ESC \ (ST) end it; CAN and SUB cancel it, and any other ESC ends it and
// begins what follows, as a terminal's own parser does, so that a function key typed after a
// stray string still counts.
std::size_t KeyDecoder::stepString(std::string_view p, bool final) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '\a' || c == '\x18' || c == '\x1a') {
      inString_ = false;
      return i + 1;
    }
    if (c != kEsc) continue;
    if (i + 1 < p.size()) {
      inString_ = false;
      return p[i + 1] == '\\' ? i + 2 : i;
    }
    if (!final) return i;
    // The terminal went quiet after an ESC: the string is over, and the ESC with it.
    inString_ = false;
    return i + 1;
  }
  return p.size();
}

std::size_t KeyDecoder::stepCharacter(std::string_view p, bool final,
                                      std::vector<DecodedKey>& out) {
  const auto b = static_cast<unsigned char>(p[0]);
  if (b == 0x7F || b == 0x08) {
    out.push_back({charKey(8)});
    return 1;
  }
  if (b == 0) {
    // Ctrl+Space or Ctrl+@: the PC reports it as the extended key 3.
    out.push_back({extendedKey(3)});
    return 1;
  }
  if (b < 0x80) {
    out.push_back({charKey(b)});
    return 1;
  }
  char32_t cp = b;
  std::size_t used = 1;
  bool valid = true;
  if (utf8_) {
    const Utf8Result r = decodeUtf8(p);
    if (r.length == 0) {
      if (!final) return 0;
      // The rest of the character never came.
      used = p.size();
      valid = false;
    } else {
      used = r.length;
      valid = r.valid;
      cp = r.codePoint;
    }
  }
  const auto byte = valid ? charset::unicodeToCp437(cp) : std::nullopt;
  if (byte) {
    out.push_back({charKey(*byte)});
  } else {
    out.push_back({Key{}, true});
  }
  return used;
}

}  // namespace korvelin::console
