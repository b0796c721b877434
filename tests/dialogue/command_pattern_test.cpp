// Filling a command pattern: widths, padding, case, and refusal of values that do not
// match the fields.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogue/command_pattern.h"

namespace {

using command_set::FillPattern;
using command_set::TMaybeField;
using command_set::TPatternField;

TMaybeField N(unsigned long value) {
  return TPatternField(value);
}

TMaybeField T(const char* text) {
  return TPatternField(std::string(text));
}

struct FillCase {
  const char* pattern;
  std::vector<TMaybeField> fields;
  std::optional<std::string> expected;
};

TEST(FillPattern, WritesEachFieldKind) {
  const FillCase cases[] = {
      {"plain {'c 4'}", {}, "plain {'c 4'}"},
      {"%2x", {N(5)}, " 5"},  // space padding
      {"%02x", {N(5)}, "05"},
      {"%1x", {N(0)}, "0"},
      {"%04x", {N(0xabc)}, "0abc"},
      {"%04X", {N(0xabc)}, "0ABC"},
      {"%x", {N(0x12345)}, "12345"},  // no width: as long as needed
      {"%02x", {N(0x123)}, "123"},    // a width never cuts
      {"%i", {N(42)}, "42"},
      {"%c", {T("1")}, "1"},
      {"%s", {T("a%x b")}, "a%x b"},  // a text value is not read as a pattern
      {"%s", {T("")}, ""},
      {"<%x|%2x|%s|%c>", {N(10), N(11), T("t"), T("c")}, "<a| b|t|c>"},
      // Refused.
      {"%x", {std::nullopt}, std::nullopt},            // a refused value
      {"%x %x", {N(1)}, std::nullopt},                 // too few values
      {"%x", {N(1), N(2)}, std::nullopt},              // too many values
      {"plain", {N(1)}, std::nullopt},
      {"%x", {T("1")}, std::nullopt},                  // text for a number
      {"%s", {N(1)}, std::nullopt},                    // number for a text
      {"%c", {T("12")}, std::nullopt},                 // %c takes one character
      {"%c", {T("")}, std::nullopt},
      {"%d", {N(1)}, std::nullopt},                    // unknown letter
      {"abc%", {N(1)}, std::nullopt},                  // pattern ends inside a field
      {"abc%04", {N(1)}, std::nullopt},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FillPattern(c.pattern, c.fields), c.expected);
  }
}

}  // namespace
