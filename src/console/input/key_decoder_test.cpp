/*
 * Checks which keystrokes a KeyDecoder makes of given bytes. The table tests go through
 * expectCases, which gives each row a decoder of its own, one feed and one flush, and compares the
 * whole list of keys, so an extra key fails as surely as a missing one. Tests of split input call
 * feed and flush themselves, because there the result depends on where the reads are cut and when
 * the escape delay ends. The last test compares random bytes fed at once with the same bytes fed
 * in pieces.
 */
#include "console/input/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvelin::console {
namespace {

// The flush stands for the end of the escape delay: it settles whatever bytes are still held, so
// the same decoder can take an unrelated string next.
std::vector<DecodedKey> decodeAll(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<DecodedKey> out;
  decoder.feed(bytes, out);
  decoder.flush(out);
  return out;
}

// A new decoder for each call keeps one case from affecting the next; it reads UTF-8 and knows no
// terminfo strings.
std::vector<DecodedKey> decodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  return decodeAll(decoder, bytes);
}

// The argument is a code page 437 byte, not a Unicode value: e acute is ch(130), although its code
// point is 233.
DecodedKey ch(std::uint8_t c) { return {charKey(c)}; }
DecodedKey ex(std::uint8_t s) { return {extendedKey(s)}; }
DecodedKey keypad(std::uint8_t s) { return {extendedKey(s, true)}; }
// Equality compares the key as well as the flag, so a refused entry matches only if it carries a
// default Key.
const DecodedKey kRefused{Key{}, true};

struct Case {
  const char* what;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure; the row's label tells
// which one failed.
void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
  }
}

TEST(KeyDecoder, OrdinaryAndControlCharacters) {
  // Ctrl+Space needs the counted string constructor: a "\0" literal would end at its first byte
  // and give an empty string.
  expectCases({
      {"letters", "aZ9 ", {ch('a'), ch('Z'), ch('9'), ch(' ')}},
      {"Enter", "\r", {ch(13)}},
      {"Tab", "\t", {ch(9)}},
      {"Backspace as DEL", "\x7f", {ch(8)}},
      {"Backspace as BS", "\x08", {ch(8)}},
      {"Ctrl+C, Ctrl+Z, Ctrl+\\, Ctrl+S are keys",
       "\x03\x1a\x1c\x13",
       {ch(3), ch(26), ch(28), ch(19)}},
      {"Ctrl+T", "\x14", {ch(20)}},
      {"Ctrl+Space", std::string(1, '\0'), {ex(3)}},
  });
}

TEST(KeyDecoder, XtermFunctionKeysInEveryShiftState) {
  // The modifier number is one more than the sum of the bits 1 Shift, 2 Alt, 4 Ctrl and 8 Meta: 6
  // is 1 + 5, Ctrl with Shift, and Ctrl wins. F1 to F10 count up from 59 plain, 84 with Shift, 94
  // with Ctrl and 104 with Alt, so Ctrl+F10 is 94 + 9 = 103. F11 and F12 have pairs of their own
  // from 133.
  expectCases({
      {"F1", "\x1bOP", {ex(59)}},
      {"F4", "\x1bOS", {ex(62)}},
      {"Shift+F1", "\x1b[1;2P", {ex(84)}},
      {"Alt+F1", "\x1b[1;3P", {ex(104)}},
      {"Ctrl+F1", "\x1b[1;5P", {ex(94)}},
      {"Ctrl+Shift+F1 counts as Ctrl", "\x1b[1;6P", {ex(94)}},
      {"Ctrl+Alt+F2 counts as Alt", "\x1b[1;7Q", {ex(105)}},
      {"Meta+F3 counts as Alt", "\x1b[1;9R", {ex(106)}},
      {"old xterm Shift+F1", "\x1bO2P", {ex(84)}},
      {"F5", "\x1b[15~", {ex(63)}},
      {"Shift+F5", "\x1b[15;2~", {ex(88)}},
      {"F9", "\x1b[20~", {ex(67)}},
      {"F10", "\x1b[21~", {ex(68)}},
      {"Ctrl+F10", "\x1b[21;5~", {ex(103)}},
      {"Alt+F10", "\x1b[21;3~", {ex(113)}},
      {"F11", "\x1b[23~", {ex(133)}},
      {"F12", "\x1b[24~", {ex(134)}},
      {"Shift+F11", "\x1b[23;2~", {ex(135)}},
      {"Shift+F12", "\x1b[24;2~", {ex(136)}},
      {"Ctrl+F11", "\x1b[23;5~", {ex(137)}},
      {"Ctrl+F12", "\x1b[24;5~", {ex(138)}},
      {"Alt+F11", "\x1b[23;3~", {ex(139)}},
      {"Alt+F12", "\x1b[24;3~", {ex(140)}},
  });
}

TEST(KeyDecoder, EditingAndCursorKeys) {
  // Cursor keys must decode alike after ESC [ and ESC O. A shift state without a code of its own
  // falls back to the plain key, as Shift+Up does, instead of being dropped.
  expectCases({
      {"Up normal", "\x1b[A", {ex(72)}},
      {"Up application", "\x1bOA", {ex(72)}},
      {"Down", "\x1b[B", {ex(80)}},
      {"Right", "\x1b[C", {ex(77)}},
      {"Left", "\x1bOD", {ex(75)}},
      {"Shift+Up is Up", "\x1b[1;2A", {ex(72)}},
      {"Ctrl+Left", "\x1b[1;5D", {ex(115)}},
      {"Ctrl+Right", "\x1b[1;5C", {ex(116)}},
      {"Home", "\x1b[H", {ex(71)}},
      {"End", "\x1bOF", {ex(79)}},
      {"Ctrl+Home", "\x1b[1;5H", {ex(119)}},
      {"Ctrl+End", "\x1b[1;5F", {ex(117)}},
      {"Insert", "\x1b[2~", {ex(82)}},
      {"Delete", "\x1b[3~", {ex(83)}},
      {"PgUp", "\x1b[5~", {ex(73)}},
      {"PgDn", "\x1b[6~", {ex(81)}},
      {"Ctrl+PgUp", "\x1b[5;5~", {ex(132)}},
      {"Ctrl+PgDn", "\x1b[6;5~", {ex(118)}},
  });
}

TEST(KeyDecoder, LinuxConsoleRxvtAndScreenForms) {
  // In the rxvt rows the last byte carries the shift state: ~ plain, ^ Ctrl, $ Shift. Number 25
  // already means Shift+F3, so 25^ holds both Ctrl and Shift, and Ctrl wins: 94 + 2 = 96. A second
  // ESC in front adds Alt.
  expectCases({
      {"Linux F1", "\x1b[[A", {ex(59)}},
      {"Linux F5", "\x1b[[E", {ex(63)}},
      {"Linux and screen Home", "\x1b[1~", {ex(71)}},
      {"Linux and screen End", "\x1b[4~", {ex(79)}},
      {"Linux/rxvt F13 is Shift+F3", "\x1b[25~", {ex(86)}},
      {"Linux/rxvt F20 is Shift+F10", "\x1b[34~", {ex(93)}},
      {"rxvt F1", "\x1b[11~", {ex(59)}},
      {"rxvt Ctrl+F1", "\x1b[11^", {ex(94)}},
      {"rxvt Ctrl+F9", "\x1b[20^", {ex(102)}},
      {"rxvt Shift+F11", "\x1b[23$", {ex(135)}},
      {"rxvt Ctrl+Shift+F3", "\x1b[25^", {ex(96)}},
      {"rxvt Alt+F1 by Meta prefix", "\x1b\x1b[11~", {ex(104)}},
      {"rxvt Home", "\x1b[7~", {ex(71)}},
      {"rxvt End", "\x1b[8~", {ex(79)}},
      {"rxvt Ctrl+Home", "\x1b[7^", {ex(119)}},
      {"rxvt Ctrl+Left", "\x1bOd", {ex(115)}},
      {"rxvt Shift+Up", "\x1b[a", {ex(72)}},
  });
}

TEST(KeyDecoder, KeypadOnlyWhereTheTerminalTellsIt) {
  expectCases({
      {"application keypad 8", "\x1bOx", {keypad(72)}},
      {"application keypad 4", "\x1bOt", {keypad(75)}},
      {"application keypad 6", "\x1bOv", {keypad(77)}},
      {"application keypad 2", "\x1bOr", {keypad(80)}},
      {"application keypad 0", "\x1bOp", {ch('0')}},
      {"keypad Enter", "\x1bOM", {ch(13)}},
  });
  // Both strings give scan code 72; only the keypad mark tells them apart, and only the marked key
  // can be trapped as keypad Up.
  EXPECT_EQ(trappableKey(decodeAll("\x1bOx")[0].key), trap::KeypadUp);
  EXPECT_EQ(trappableKey(decodeAll("\x1b[A")[0].key), 0);
}

TEST(KeyDecoder, TrappingSeesEveryShiftStateOfF1AsF1) {
  for (const char* bytes :
       {"\x1bOP", "\x1b[1;2P", "\x1b[1;5P", "\x1b[1;3P", "\x1b[11~", "\x1b[11^", "\x1b[[A"}) {
    const auto keys = decodeAll(bytes);
    // ASSERT stops here because keys[0] is read next. The message starts at bytes + 1 to leave out
    // the ESC, which would act on the terminal that shows it.
    ASSERT_EQ(keys.size(), 1u) << bytes + 1;
    EXPECT_EQ(trappableKey(keys[0].key), 1) << bytes + 1;
  }
}

TEST(KeyDecoder, UnknownOrBrokenSequencesAreDroppedWhole) {
  // The letter after a sequence shows where dropping stops: too early and bytes of the sequence
  // appear as typed characters, too late and the letter is lost. The overlong row has 45 bytes
  // before its g, more than kLongestSequence, so it must be skipped up to its ~ without being
  // held. Literals are split before a letter such as f because a hex escape would take it in as
  // another digit.
  expectCases({
      {"unknown tilde key", "\x1b[99~a", {ch('a')}},
      {"a terminal report", "\x1b[?1;2cb", {ch('b')}},
      {"unknown SS3 key", "\x1bOZc", {ch('c')}},
      {"unknown Linux console key", "\x1b[[Zd", {ch('d')}},
      {"Alt and a letter", "\x1bxe", {ch('e')}},
      {"Alt and a non-ASCII letter",
       "\x1b\xc3\xa9"
       "f",
       {ch('f')}},
      {"sequence cut by a control byte", "\x1b[12\x03", {ch(3)}},
      {"sequence cut by ESC", "\x1b[1;5\x1b[A", {ex(72)}},
      {"unfinished at the end", "\x1b[1;5", {}},
      {"unfinished SS3", "\x1bO", {}},
      {"overlong sequence", "\x1b[" + std::string(40, '1') + ";2~g", {ch('g')}},
  });
}

TEST(KeyDecoder, TerminalStringsAreDroppedWhole) {
  // Fifteen bytes at a time, the body grows to 683 copies, 10245 bytes, far beyond what the
  // decoder may hold back.
  std::string body;
  while (body.size() < 10 * 1024) body += "A2hc8 Rr 7Help;";
  // In the UTF-8 row the byte 0x9C is the second half of a character, though on its own it is the
  // one-byte string terminator of 8-bit controls; ending there would turn the rest into keys. An
  // ESC not followed by a backslash ends the string and begins a key, so the stray DCS row still
  // gives F1.
  expectCases({
      {"OSC ended by BEL", "\x1b]0;race day\aa", {ch('a')}},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\b", {ch('b')}},
      {"DCS", "\x1bP1$r0m\x1b\\c", {ch('c')}},
      {"APC", "\x1b_Gi=1;OK\x1b\\d", {ch('d')}},
      {"PM", "\x1b^private\ae", {ch('e')}},
      {"SOS", "\x1bXstring\af", {ch('f')}},
      {"ten kilobytes of letters", "\x1b]" + body + "\ag", {ch('g')}},
      {"UTF-8 text inside", "\x1b]2;\xc5\x9c\xc3\xa9\ah", {ch('h')}},
      {"cancelled by CAN", "\x1b]junk\x18i", {ch('i')}},
      {"cancelled by SUB", "\x1bPjunk\x1aj", {ch('j')}},
      {"a function key after a stray string counts", "\x1bPtyped\x1bOP", {ex(59)}},
      {"unfinished at the end", "\x1b]0;half", {}},
      {"ESC at the end of an unfinished string", "\x1b]0;half\x1b", {}},
  });
}

// A string spread over many reads, as a long one arrives, keeps nothing of what it has read.
TEST(KeyDecoder, LongStringOverManyReadsKeepsNothing) {
  KeyDecoder decoder;
  std::vector<DecodedKey> out;
  // The string is opened here and not closed until the backslash below, so every read between must
  // be taken as its body.
  decoder.feed("\x1b]52;c;", out);
  for (int read = 0; read < 100; ++read) {
    decoder.feed(std::string(4096, static_cast<char>('A' + read % 26)), out);
    EXPECT_EQ(decoder.pendingSize(), 0u);
  }
  decoder.feed("QQ\x1b", out);
  // The final ESC has to be held: it may be the first half of the terminator or the start of a
  // key, and only the next byte tells.
  EXPECT_EQ(decoder.pendingSize(), 1u);
  decoder.feed("\\", out);
  decoder.feed("k", out);
  // Nothing has cleared out since the string began, so a single k proves that none of the 409600
  // letters got through.
  EXPECT_EQ(out, std::vector<DecodedKey>{ch('k')});
  EXPECT_FALSE(decoder.incomplete());

  // An ESC that begins a read ends the string there and starts the key it belongs to.
  out.clear();
  decoder.feed("\x1b]0;title", out);
  decoder.feed("\x1b[1;5", out);
  // The five bytes are ESC [ 1 ; 5, with nothing of the title among them. The A then makes
  // Ctrl+Up, which has no code of its own and is read as Up, 72.
  EXPECT_EQ(decoder.pendingSize(), 5u);
  decoder.feed("A", out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ex(72)});
  EXPECT_FALSE(decoder.incomplete());
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder;
  std::vector<DecodedKey> out;
  decoder.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.incomplete());
  // The decoder has no clock; its caller measures kEscapeDelay and calls flush, so the test needs
  // no waiting.
  decoder.flush(out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ch(27)});
  EXPECT_FALSE(decoder.incomplete());

  // A sequence that arrives in pieces before the delay is one key.
  out.clear();
  decoder.feed("\x1b", out);
  decoder.feed("[1;", out);
  decoder.feed("5D", out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ex(115)});
  EXPECT_FALSE(decoder.incomplete());

  // ESC followed by a letter after the delay: two keys.
  out.clear();
  decoder.feed("\x1b", out);
  decoder.flush(out);
  decoder.feed("n", out);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(out, (std::vector<DecodedKey>{ch(27), ch('n')}));

  expectCases({{"two ESC keys at once", "\x1b\x1b", {ch(27), ch(27)}}});
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  // A broken character costs only its own bytes: after a cut lead byte the a is still typed. The
  // surrogate gives three refusals, one for each byte, while a character merely unfinished at the
  // end gives one for both its bytes. Code 1 has a picture in the code page but is a control key
  // here, so the smiling face is refused.
  expectCases({
      {"e acute", "\xc3\xa9", {ch(130)}},
      {"u umlaut and sharp s", "\xc3\xbc\xc3\x9f", {ch(129), ch(225)}},
      {"light shade", "\xe2\x96\x91", {ch(176)}},
      {"pound sign", "\xc2\xa3", {ch(156)}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {kRefused}},
      {"a smiling face stands for control code 1", "\xe2\x98\xba", {kRefused}},
      {"emoji", "\xf0\x9f\x98\x80", {kRefused}},
      {"invalid lead byte",
       "\xff"
       "a",
       {kRefused, ch('a')}},
      {"lone continuation byte", "\x80", {kRefused}},
      {"character cut short",
       "\xc3"
       "a",
       {kRefused, ch('a')}},
      {"surrogate", "\xed\xa0\x80", {kRefused, kRefused, kRefused}},
      {"unfinished at the end", "\xe2\x96", {kRefused}},
  });
}

TEST(KeyDecoder, Latin1Terminal) {
  KeyDecoder decoder(false);
  // As UTF-8 these two bytes would be the start of one unfinished character; here each stands
  // alone. 0xE9 is e acute, and 0xA4 is the currency sign, which code page 437 lacks.
  EXPECT_EQ(decodeAll(decoder, "\xe9\xa4"), (std::vector<DecodedKey>{ch(130), kRefused}));
}

TEST(KeyDecoder, TerminfoStringsOfTheTerminal) {
  KeyDecoder decoder;
  decoder.addTerminfoKey("kf1", "\x1b[M");
  decoder.addTerminfoKey("kcub1", "\b");  // not an escape sequence: Backspace stays Backspace
  decoder.addTerminfoKey("khome", "\x1b[G");
  EXPECT_EQ(decodeAll(decoder, "\x1b[M\b\x1b[G"), (std::vector<DecodedKey>{ex(59), ch(8), ex(71)}));
  const auto caps = KeyDecoder::terminfoCapabilities();
  EXPECT_EQ(caps.size(), 22u);
  EXPECT_EQ(caps.front(), "kf1");
}

// A terminal's string may be a table entry with more after it; its first bytes must wait.
TEST(KeyDecoder, TerminfoStringLongerThanATableEntryWaitsForItsRest) {
  KeyDecoder decoder;
  // The built-in table reads the first four of these bytes as End, so adding this string makes a
  // complete entry the beginning of a longer one.
  decoder.addTerminfoKey("kf9", "\x1b[8~4");
  std::vector<DecodedKey> out;
  // Taking End as soon as it matched would give End and a typed 4 instead of F9, 59 + 8 = 67.
  for (const char b : std::string("\x1b[8~4")) decoder.feed(std::string_view(&b, 1), out);
  decoder.flush(out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ex(67)});

  out.clear();
  decoder.feed("\x1b[8~", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.incomplete());
  decoder.flush(out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ex(79)});  // the table's End, once nothing follows
}

// Whatever the bytes, splitting them into pieces must not change what they mean, and no
// byte stream may crash the decoder.
TEST(KeyDecoder, PiecesDecodeAsTheWhole) {
  // ESC, [ and other bytes of sequences are repeated so that random strings often form or break
  // one. The high bytes include lead and continuation bytes, so that characters are cut too.
  const std::string alphabet =
      "\x1b\x1b\x1b[[[OO0123456789;;~~$^@ABCDPQRSHFxa\x7f\r\x03\xc3\xa9\xe2\x80\xff";
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random(12345);
  // Both decoders serve all the runs, so anything a flush left behind would show in a later run.
  KeyDecoder wholeDecoder;
  KeyDecoder decoder;
  for (int run = 0; run < 3000; ++run) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    const auto whole = decodeAll(wholeDecoder, bytes);

    std::vector<DecodedKey> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      // A piece has 1 to 4 bytes. substr shortens the last one, and at may then pass the end,
      // which the loop's < allows for.
      const std::size_t n = 1 + random() % 4;
      decoder.feed(std::string_view(bytes).substr(at, n), pieces);
      at += n;
    }
    decoder.flush(pieces);
    ASSERT_EQ(pieces, whole) << "run " << run;
  }
}

}  // namespace
}  // namespace korvelin::console
