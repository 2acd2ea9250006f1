#include "console/line_items.hpp"

#include <charconv>
#include <system_error>

namespace korvelin::console {
namespace {

bool isSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::size_t skipSeparators(std::string_view line, std::size_t at) {
  while (at < line.size() && isSeparator(line[at])) ++at;
  return at;
}

bool onlySeparatorsFrom(std::string_view line, std::size_t at) {
  return skipSeparators(line, at) == line.size();
}

std::size_t skipDigits(std::string_view line, std::size_t at) {
  while (at < line.size() && isDigit(line[at])) ++at;
  return at;
}

// The power of ten of the first significant digit of integer.fraction times 10^exponent;
// only its sign matters, so a long exponent is cut short.
long decimalOrder(std::string_view integer, std::string_view fraction, bool exponentNegative,
                  std::string_view exponentDigits) {
  long exponent = 0;
  for (char ch : exponentDigits) {
    exponent = exponent * 10 + (ch - '0');
    if (exponent > 100000) break;
  }
  if (exponentNegative) exponent = -exponent;
  const std::size_t firstInteger = integer.find_first_not_of('0');
  if (firstInteger != std::string_view::npos) {
    return exponent + static_cast<long>(integer.size() - firstInteger) - 1;
  }
  const std::size_t firstFraction = fraction.find_first_not_of('0');
  if (firstFraction == std::string_view::npos) return 0;
  return exponent - static_cast<long>(firstFraction) - 1;
}

}  // namespace

std::optional<std::string> readTextItem(std::string_view line) {
  const std::size_t start = skipSeparators(line, 0);
  if (start < line.size() && line[start] == '"') {
    // A quote with no closing quote runs to the end of the line.
    const std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) return std::string(line.substr(start + 1));
    if (!onlySeparatorsFrom(line, close + 1)) return std::nullopt;
    return std::string(line.substr(start + 1, close - start - 1));
  }
  const std::size_t comma = line.find(',', start);
  if (comma != std::string_view::npos) return std::nullopt;
  std::size_t end = line.size();
  while (end > start && line[end - 1] == ' ') --end;
  return std::string(line.substr(start, end - start));
}

std::optional<float> readNumberItem(std::string_view line) {
  const std::size_t start = skipSeparators(line, 0);
  if (start == line.size()) return 0.0f;

  // The number is checked by hand first, so that the conversion below sees only the plain
  // decimal form (no hexadecimal, "inf" or "nan", which the converter would also take).
  std::size_t at = start;
  const bool negative = line[at] == '-';
  if (line[at] == '+' || line[at] == '-') ++at;
  const std::size_t integerStart = at;
  const std::size_t integerEnd = skipDigits(line, integerStart);
  std::size_t fractionStart = integerEnd;
  std::size_t fractionEnd = integerEnd;
  if (integerEnd < line.size() && line[integerEnd] == '.') {
    fractionStart = integerEnd + 1;
    fractionEnd = skipDigits(line, fractionStart);
  }
  if (integerEnd == integerStart && fractionEnd == fractionStart) return std::nullopt;
  at = fractionEnd;

  // A PC writes double-precision exponents with D; both letters are taken, in either case.
  bool exponentNegative = false;
  std::string_view exponentDigits;
  if (at < line.size() && (line[at] == 'E' || line[at] == 'e' || line[at] == 'D' || line[at] == 'd')) {
    ++at;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) exponentNegative = line[at++] == '-';
    const std::size_t digitsEnd = skipDigits(line, at);
    if (digitsEnd == at) return std::nullopt;
    exponentDigits = line.substr(at, digitsEnd - at);
    at = digitsEnd;
  }
  if (!onlySeparatorsFrom(line, at)) return std::nullopt;

  // The converter wants no sign in front and "e" for the exponent.
  std::string text(line.substr(integerStart, fractionEnd - integerStart));
  if (!exponentDigits.empty()) {
    text += exponentNegative ? "e-" : "e";
    text += exponentDigits;
  }
  float value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small for single precision rounds to 0; too large has no value and is refused.
    if (decimalOrder(line.substr(integerStart, integerEnd - integerStart),
                     line.substr(fractionStart, fractionEnd - fractionStart), exponentNegative,
                     exponentDigits) > 0) {
      return std::nullopt;
    }
    value = 0;
  } else if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative && value != 0 ? -value : value;
}

}  // namespace korvelin::console
