/*
 * Turns single-precision numbers into text, either free-form or fitted into a "#" field. Both
 * paths take their digits from sevenDigits, so they agree on the seven significant digits before
 * any further rounding. The field path falls back on the free-form text for values too large or
 * not finite.
 */
#include "figures/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvelin::figures {
namespace {

// A non-zero magnitude as seven significant digits: value = mantissa * 10^(exponent - 6),
// with 1000000 <= mantissa <= 9999999. Rounded half up on the eighth digit of the exact
// decimal expansion of the single-precision value.
struct Digits {
  std::int64_t mantissa;
  int exponent;
};

// Needs a positive finite magnitude: the fixed indexes count on no sign in front, with the eighth
// digit at 8 and the exponent's sign at 19.
Digits sevenDigits(double magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16e", magnitude);
  // buffer: d.dddddddddddddddde[+-]XX
  std::int64_t mantissa = buffer[0] - '0';
  for (int i = 2; i <= 7; ++i) mantissa = mantissa * 10 + (buffer[i] - '0');
  int exponent = std::atoi(buffer + 19);
  if (buffer[8] >= '5') ++mantissa;
  // Rounding up 9999999 gives eight digits, so 9.99999968e-23 becomes 1000000 with exponent -22.
  if (mantissa == 10000000) {
    mantissa = 1000000;
    ++exponent;
  }
  return {mantissa, exponent};
}

// The texts below are built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) about
// "literal" + std::string.
void appendExponentForm(std::string& text, const std::string& digits, int exponent) {
  text += digits[0];
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  text += tail;
}

}  // namespace

std::string numberText(float value) {
  std::string text(1, std::signbit(value) && value != 0 ? '-' : ' ');
  // The sign character above may be "-" for a NaN, so this returns its own text.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return text.append("INF");
  if (value == 0) return " 0";

  const Digits d = sevenDigits(std::fabs(static_cast<double>(value)));
  std::string digits = std::to_string(d.mantissa);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // For 0.0123 the digits are "123" and the exponent -2, so beforePoint is -1 and afterPoint 4:
  // one zero follows the point, giving " .0123". For 100 they are 3 and -2, so two zeros are
  // appended to "1".
  const int beforePoint = d.exponent + 1;
  const int afterPoint = static_cast<int>(digits.size()) - beforePoint;
  if (beforePoint > 7 || afterPoint > 7) {
    appendExponentForm(text, digits, d.exponent);
    return text;
  }

  if (beforePoint <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-beforePoint), '0');
    text += digits;
  } else if (afterPoint <= 0) {
    text += digits;
    text.append(static_cast<std::size_t>(-afterPoint), '0');
  } else {
    text.append(digits, 0, static_cast<std::size_t>(beforePoint));
    text += '.';
    text.append(digits, static_cast<std::size_t>(beforePoint));
  }
  return text;
}

std::string wholeNumberText(float value) {
  std::string text = numberText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

// A format without "#" comes back unchanged and the value is ignored. A point belongs to the field
// only when a "#" follows it, so a full stop after the places stays ordinary text.
std::string formatNumberField(std::string_view format, float value) {
  const std::size_t start = format.find('#');
  if (start == std::string_view::npos) return std::string(format);
  std::size_t end = start;
  int integerPlaces = 0;
  int decimalPlaces = 0;
  bool point = false;
  while (end < format.size()) {
    if (format[end] == '#') {
      ++(point ? decimalPlaces : integerPlaces);
    } else if (format[end] == '.' && !point && end + 1 < format.size() && format[end + 1] == '#') {
      point = true;
    } else {
      break;
    }
    ++end;
  }

  std::string field;
  const bool negative = value < 0;
  // From 1e7 on the exponent form is used whatever the field's width. Below it, a non-negative
  // shift is at most decimalPlaces.
  if (!std::isfinite(value) || std::fabs(value) >= 1e7f) {
    field.assign(1, '%');
    field += wholeNumberText(value);
  } else {
    // The field works on the value's seven significant digits, then rounds half away from
    // zero at its last decimal place.
    std::int64_t scaled = 0;
    if (value != 0) {
      const Digits d = sevenDigits(std::fabs(static_cast<double>(value)));
      // 38.43416 with three decimals has mantissa 3843416 and shift 1 - 6 + 3 = -2; dividing by
      // 100 gives 38434 remainder 16, shown as 38.434.
      const int shift = d.exponent - 6 + decimalPlaces;  // value * 10^decimals = mantissa * 10^shift
      scaled = d.mantissa;
      if (shift >= 0) {
        for (int i = 0; i < shift; ++i) scaled *= 10;
      } else if (shift < -7) {
        // The mantissa is under 10^7 and the divisor would be at least 10^8, so the result rounds
        // to zero. Leaving early also keeps the divisor from overflowing for values such as 1e-30.
        scaled = 0;
      } else {
        std::int64_t divisor = 1;
        for (int i = 0; i < -shift; ++i) divisor *= 10;
        const std::int64_t remainder = scaled % divisor;
        scaled /= divisor;
        if (remainder * 2 >= divisor) ++scaled;
      }
    }
    std::int64_t unit = 1;
    for (int i = 0; i < decimalPlaces; ++i) unit *= 10;
    std::string integer = std::to_string(scaled / unit);
    // The sign goes in before the width check because it takes a place. A value that rounds to
    // zero loses it.
    if (negative && scaled != 0) integer.insert(0, 1, '-');
    if (static_cast<int>(integer.size()) <= integerPlaces) {
      field.assign(integerPlaces - integer.size(), ' ');
    } else {
      field.assign(1, '%');
    }
    field += integer;
    if (point) {
      std::string fraction = std::to_string(scaled % unit);
      field += '.';
      // Restores the leading zeros that to_string drops: 5 thousandths become "005".
      field.append(decimalPlaces - fraction.size(), '0');
      field += fraction;
    }
  }
  std::string text(format.substr(0, start));
  text += field;
  text += format.substr(end);
  return text;
}

}  // namespace korvelin::figures
