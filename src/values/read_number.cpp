// The number grammar of brace notation.
//
// A number is the longest run of the characters 0-9 a-f A-F + - . h o; its last
// character picks the kind: b, o, h for binary, octal, hexadecimal (sign, digits,
// suffix and nothing else), a decimal digit for a decimal number. Because the run
// takes letters and signs greedily, two numbers in a row need a separator.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "values/vartype_tools.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNumberChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '+' || c == '-' ||
         c == '.' || c == 'h' || c == 'o';
}

bool IsDecimalRunChar(char c) {
  return IsDigit(c) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

// The value of `c` as a digit of `base`, or -1.
int DigitValue(char c, unsigned base) {
  int d = -1;
  if (IsDigit(c)) {
    d = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    d = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    d = c - 'A' + 10;
  }
  return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
}

// Binary, octal or hexadecimal: optional sign, digits of the base, then exactly
// the suffix as the last character of the run of `length` characters.
int ReadWithSuffix(const char* text, std::size_t length, unsigned base, double& value) {
  if (length < 2) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  } else if (text[0] == '+') {
    i = 1;
  }
  std::uint32_t accumulated = 0;  // wraps on overflow, as unsigned arithmetic does
  for (int d; (d = DigitValue(text[i], base)) >= 0; ++i) {
    accumulated = accumulated * base + static_cast<std::uint32_t>(d);
  }
  if (i != length - 1) return 0;
  value = negative ? 0.0 - static_cast<double>(accumulated) : static_cast<double>(accumulated);
  return static_cast<int>(length);
}

// The decimal number at the start of `text` (sign, digits with an optional
// fraction, optional exponent), or 0 when the text does not start with one.
// Converted without the C locale functions, whose decimal point follows the
// user's locale.
double LeadingDecimal(const char* text) {
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  std::size_t intDigits = 0;
  std::size_t intLeadingZeros = 0;
  bool nonZeroSeen = false;
  while (IsDigit(text[i])) {
    if (text[i] != '0') nonZeroSeen = true;
    if (!nonZeroSeen) ++intLeadingZeros;
    ++intDigits;
    ++i;
  }
  std::size_t fracDigits = 0;
  std::size_t fracLeadingZeros = 0;
  if (text[i] == '.') {
    ++i;
    while (IsDigit(text[i])) {
      if (text[i] != '0') nonZeroSeen = true;
      if (!nonZeroSeen) ++fracLeadingZeros;
      ++fracDigits;
      ++i;
    }
  }
  if (intDigits + fracDigits == 0) return 0.0;
  // Exponent, only when at least one digit follows the mark.
  std::int64_t exponent = 0;
  if (text[i] == 'e' || text[i] == 'E') {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (text[j] == '+' || text[j] == '-') {
      expNegative = text[j] == '-';
      ++j;
    }
    if (IsDigit(text[j])) {
      while (IsDigit(text[j])) {
        if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  double magnitude = 0.0;
  const auto result = std::from_chars(text + start, text + i, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: decide by the decimal exponent of the
    // first significant digit.
    if (!nonZeroSeen) {
      magnitude = 0.0;
    } else {
      const std::int64_t lead =
          intDigits > intLeadingZeros ? static_cast<std::int64_t>(intDigits - intLeadingZeros) - 1
                                      : -static_cast<std::int64_t>(fracLeadingZeros) - 1;
      magnitude = lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (result.ec != std::errc()) {
    magnitude = 0.0;
  }
  return negative ? -magnitude : magnitude;
}

// Decimal: the run of digits . + - e E from the start may hold at most one point,
// at most one exponent mark, and at most one sign (two with an exponent mark).
int ReadDecimal(const char* text, std::size_t length, double& value) {
  int points = 0;
  int marks = 0;
  int signs = 0;
  for (std::size_t i = 0; IsDecimalRunChar(text[i]); ++i) {
    switch (text[i]) {
      case '.': ++points; break;
      case 'e':
      case 'E': ++marks; break;
      case '+':
      case '-': ++signs; break;
      default: break;
    }
  }
  if (points > 1 || marks > 1 || (marks == 0 && signs > 1) || (marks == 1 && signs > 2)) return 0;
  value = LeadingDecimal(text);
  // The whole run counts as consumed, even where the decimal number is shorter
  // (1-2 reads as 1 and takes three characters).
  return static_cast<int>(length);
}

}  // namespace

int CVartypeTools::ReadNumber(const char* text, double& value) {
  if (text == nullptr) return 0;
  std::size_t length = 0;
  while (IsNumberChar(text[length])) ++length;  // stops at the terminator at the latest
  if (length == 0) return 0;
  const char suffix = text[length - 1];
  switch (suffix) {
    case 'b': return ReadWithSuffix(text, length, 2, value);
    case 'o': return ReadWithSuffix(text, length, 8, value);
    case 'h': return ReadWithSuffix(text, length, 16, value);
    default: break;
  }
  if (IsDigit(suffix)) return ReadDecimal(text, length, value);
  return 0;
}
