/*
 * Turns stretches of an answer line into numbers, text fields and dialling digits; a start past
 * the end gives 0 or an empty text.
 */
#include "dialogue/answer_line.h"

#include <algorithm>

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

constexpr std::size_t kMaxDigits = 30;

}  // namespace

std::int32_t TAnswerLine::Hex(std::size_t first, std::size_t last) const {
  std::int64_t value = 0;
  for (std::size_t i = first; i < line_.size() && i <= last; ++i) {
    const int digit = HexDigitValue(line_[i]);
    if (digit < 0) break;
    // Clamping after each digit keeps the 64-bit value from overflowing however long the run is:
    // "80000000" gives 7FFFFFFF, and further digits leave it there.
    value = std::min<std::int64_t>(value * 16 + digit, 0x7FFFFFFF);
  }
  return static_cast<std::int32_t>(value);
}

std::string_view TAnswerLine::Field(std::size_t from, std::string_view stops,
                                    std::size_t limit) const {
  const std::string_view rest = Slice(from);
  // Without a stop character find_first_of gives npos, so limit decides, and then the length of
  // the text.
  const std::size_t end = std::min(rest.find_first_of(stops), limit);
  return rest.substr(0, std::min(end, rest.size()));
}

std::string ReadDigitString(const TAnswerLine& line, std::size_t from) {
  std::string digits;
  // The limit counts the digits stored, so skipped spaces do not use it up.
  for (std::size_t i = from; i < line.Size() && digits.size() < kMaxDigits; ++i) {
    const char c = line.At(i);
    if (c == ' ') continue;
    if (c == 'F' || c == 'f' || c == ';') break;
    if (c == 'C' || c == 'c') {
      digits += '*';
    } else if (c == 'D' || c == 'd') {
      digits += '#';
    } else {
      digits += c;
    }
  }
  return digits;
}
