/*
 * Walks a pattern once from left to right, copying plain characters and writing the next supplied
 * value wherever a field begins. The conversion table decides whether a field takes text or a
 * number, and in which base. Any disagreement between pattern and values gives up the whole text,
 * so a caller gets a complete command or nothing.
 */
#include "dialogue/command_pattern.h"

#include <cstddef>

namespace command_set {

namespace {

// A field letter: what it takes and how it writes a number.
struct TConversion {
  char letter;
  bool takesText;
  unsigned base;  // numbers only
  bool upperCase;
};

constexpr TConversion kConversions[] = {
    {'x', false, 16, false}, {'X', false, 16, true}, {'i', false, 10, false},
    {'s', true, 0, false},   {'c', true, 0, false},
};

const TConversion* FindConversion(char letter) {
  for (const TConversion& conversion : kConversions) {
    if (conversion.letter == letter) return &conversion;
  }
  return nullptr;
}

// Digits come out lowest first and are turned round at the end. The loop body runs once even for
// zero, so 0 gives "0" and not an empty text.
std::string Digits(unsigned long value, unsigned base, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string reversed;
  do {
    reversed.push_back(digits[value % base]);
    value /= base;
  } while (value != 0);
  return std::string(reversed.rbegin(), reversed.rend());
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> FillPattern(std::string_view pattern,
                                       const std::vector<TMaybeField>& fields) {
  std::string out;
  auto next = fields.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out.push_back(pattern[i]);
      continue;
    }
    ++i;
    char pad = ' ';
    // A leading 0 chooses the padding and is not part of the width: "%04X" with 31 gives "001F",
    // while "%2x" with 5 gives " 5".
    if (i < pattern.size() && pattern[i] == '0') {
      pad = '0';
      ++i;
    }
    std::size_t width = 0;
    for (; i < pattern.size() && IsDigit(pattern[i]); ++i) {
      width = width * 10 + static_cast<std::size_t>(pattern[i] - '0');
    }
    // Must come before the value is taken: the pattern may end inside a field, the list may be
    // used up, or the value may have been refused.
    if (i >= pattern.size() || next == fields.end() || !next->has_value()) return std::nullopt;
    const TPatternField& field = **next++;
    const TConversion* conversion = FindConversion(pattern[i]);
    if (conversion == nullptr || conversion->takesText != field.isText) return std::nullopt;
    if (pattern[i] == 'c' && field.text.size() != 1) return std::nullopt;
    const std::string value =
        field.isText ? field.text : Digits(field.number, conversion->base, conversion->upperCase);
    if (value.size() < width) out.append(width - value.size(), pad);
    out += value;
  }
  // A value left over means the builder and its pattern disagree.
  if (next != fields.end()) return std::nullopt;
  return out;
}

}  // namespace command_set
