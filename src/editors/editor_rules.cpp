#include "editors/editor_rules.h"

#include <cctype>
#include <climits>

namespace editor_rules {

std::string CheckCharacter(long weightedSum) {
  if (weightedSum < 0) return "";
  const long r = weightedSum % 11;
  return r == 10 ? "*" : std::string(1, static_cast<char>('0' + r));
}

std::optional<long> WeightedSum(const std::vector<char32_t>& text, int first, int last,
                                int offset) {
  if (first < 1 || last < first || text.size() < static_cast<std::size_t>(last)) return std::nullopt;
  long sum = 0;
  for (int i = first; i <= last; ++i) {
    const long value = static_cast<long>(text[static_cast<std::size_t>(i - 1)]) - 48;
    sum += (i + offset) * value;
  }
  return sum;
}

std::optional<long> StrictInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<long>(value);
}

long ReadNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<long>(value);
}

std::string InvalidIntegerText(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

}  // namespace editor_rules
