// The values of command fields: number reading, the digit strings of the access code
// and the telephone numbers, and the options word.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "controls/characters.h"
#include "dialogue/command_fields.h"

namespace {

using namespace command_set;

// n copies of `piece`.
std::string Repeat(const std::string& piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

const std::string kThirtyDigits = Repeat("1234567890", 3);

struct ReadCase {
  const char* text;
  unsigned base;
  std::uint64_t max;
  std::optional<std::uint64_t> expected;
};

TEST(ReadUnsigned, ReadsOnlyDigitsOfTheBaseUpToTheMaximum) {
  constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  const ReadCase cases[] = {
      {"ff", 16, 0xFFFF, 0xFF},
      {"FF", 16, 0xFFFF, 0xFF},
      {"00aF", 16, 0xFFFF, 0xAF},
      {"ffff", 16, 0xFFFF, 0xFFFF},
      {"10000", 16, 0xFFFF, std::nullopt},
      {"12", 8, kAll, 10},
      {"8", 8, kAll, std::nullopt},
      {"65535", 10, 65535, 65535},
      {"65536", 10, 65535, std::nullopt},
      {"0000000000000000000000000000001", 10, 1, 1},  // leading zeros are no overflow
      {"18446744073709551615", 10, kAll, kAll},
      {"18446744073709551616", 10, kAll, std::nullopt},  // would wrap around to 0
      {"36893488147419103232", 10, kAll, std::nullopt},  // 2^65, would wrap to 0
      {"", 10, kAll, std::nullopt},
      {"+1", 10, kAll, std::nullopt},
      {"-1", 10, kAll, std::nullopt},
      {" 1", 10, kAll, std::nullopt},
      {"1 ", 10, kAll, std::nullopt},
      {"0x1", 16, kAll, std::nullopt},
      {"1", 1, kAll, std::nullopt},   // no such base
      {"1", 17, kAll, std::nullopt},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
    EXPECT_EQ(ReadUnsigned(c.text, c.base, c.max), c.expected);
  }
}

struct TextCase {
  std::string input;
  std::optional<std::string> expected;
};

TEST(AccessCodeString, PutsTheDigitsInTheLastPlaces) {
  const TextCase cases[] = {
      {"", "ffff ffff"},
      {"7", "ffff fff7"},
      {"1234", "ffff 1234"},
      {"12345", "fff1 2345"},
      {"12345678", "1234 5678"},
      {"00000000", "0000 0000"},
      {"123456789", std::nullopt},  // a ninth digit has no place
      {"12a4", std::nullopt},
      {"12 4", std::nullopt},
      {"-123", std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(AccessCodeString(c.input), c.expected);
  }
}

struct AlarmCase {
  std::string number;
  bool on;
  std::optional<std::string> expected;
};

TEST(AlarmNumberString, FlagThenTheNumberCoded) {
  const AlarmCase cases[] = {
      {"0*12#", false, "d0c1 2dff ffff ffff ffff ffff ffff ffff"},
      {"0*12#", true, "c0c1 2dff ffff ffff ffff ffff ffff ffff"},
      {"", false, "dfff ffff ffff ffff ffff ffff ffff ffff"},
      {"", true, "cfff ffff ffff ffff ffff ffff ffff ffff"},
      {"1 a+2", false, "d1dd d2ff ffff ffff ffff ffff ffff ffff"},  // others are "d"
      {"1\xc3\xbc" "2", false, "d1d2 ffff ffff ffff ffff ffff ffff ffff"},  // ü: one place
      {"1\xe2\x82\xac" "2", false, "d1d2 ffff ffff ffff ffff ffff ffff ffff"},  // €: one place
      {"\x80" "5", false, "dd5f ffff ffff ffff ffff ffff ffff ffff"},  // stray byte: one place
      // Bytes that are not UTF-8 take a place each, as the edit counts them.
      {"\xc3\xbc\xbc" "5", false, "ddd5 ffff ffff ffff ffff ffff ffff ffff"},  // ü, stray byte
      {"\xe2\x82" "5", false, "ddd5 ffff ffff ffff ffff ffff ffff ffff"},      // cut €
      {"\xc0\xaf" "5", false, "ddd5 ffff ffff ffff ffff ffff ffff ffff"},      // overlong form
      {Repeat("\xff", 30), false, "dddd dddd dddd dddd dddd dddd dddd dddf"},
      {Repeat("\xff", 31), false, std::nullopt},
      {kThirtyDigits, false, "d123 4567 8901 2345 6789 0123 4567 890f"},
      {kThirtyDigits + "1", false, std::nullopt},
      {Repeat("\xc3\xbc", 30), true, "cddd dddd dddd dddd dddd dddd dddd dddf"},
      {Repeat("\xc3\xbc", 31), true, std::nullopt},
  };
  for (const AlarmCase& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(AlarmNumberString(c.number, c.on), c.expected);
  }
}

struct BusyCase {
  int index;
  std::string number;
  std::optional<std::string> expected;
};

TEST(BusyNumberString, IndexThenTheNumberCoded) {
  const BusyCase cases[] = {
      {0, "", "0fff ffff ffff ffff ffff ffff ffff ffff"},
      {1, "", "1fff ffff ffff ffff ffff ffff ffff ffff"},
      {3, "0*12#", "30c1 2dff ffff ffff ffff ffff ffff ffff"},
      {2, "1x", "21df ffff ffff ffff ffff ffff ffff ffff"},
      {2, kThirtyDigits, "2123 4567 8901 2345 6789 0123 4567 890f"},
      {2, kThirtyDigits + "1", std::nullopt},
      {4, "1", std::nullopt},
      {-1, "1", std::nullopt},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.number);
    EXPECT_EQ(BusyNumberString(c.index, c.number), c.expected);
  }
}

TEST(PcNumberString, NumberFromTheFirstPlace) {
  const TextCase cases[] = {
      {"0*12#", "0c12 dfff ffff ffff ffff ffff ffff ffff"},
      {"", "ffff ffff ffff ffff ffff ffff ffff ffff"},
      {"1a2", "1f2f ffff ffff ffff ffff ffff ffff ffff"},  // "a" takes its place, stays f
      {"1 2", "1f2f ffff ffff ffff ffff ffff ffff ffff"},
      {"\xc3\xbc" "5", "f5ff ffff ffff ffff ffff ffff ffff ffff"},
      {kThirtyDigits, "1234 5678 9012 3456 7890 1234 5678 90ff"},
      {kThirtyDigits + "1", std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(PcNumberString(c.input), c.expected);
  }
}

// Whatever bytes a number holds, its field has one place per character as the edit
// that holds it counts them (the limit included): well-formed characters of every
// length, digits and dial characters, and bytes that are not UTF-8.
TEST(NumberStrings, OnePlacePerCharacterOfTheEdit) {
  const std::string pieces[] = {
      "0", "9", "*", "#", " ", "a", std::string(1, '\0'), "\x7f",
      "\xc2\x80", "\xc3\xbc", "\xdf\xbf", "\xe2\x82\xac", "\xef\xbf\xbf",
      "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf",                       // well-formed
      "\x80", "\xbf", "\xc0", "\xc1", "\xf5", "\xff", "\xe2\x82", "\xf0\x9f\x98",  // not
      "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80\x80",
  };
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string number;
    const std::size_t count = random() % 36;
    for (std::size_t i = 0; i < count; ++i) number += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(testing::PrintToString(number));
    const std::size_t characters = CharacterCount(number);
    const std::optional<std::string> alarm = AlarmNumberString(number, true);
    const std::optional<std::string> pc = PcNumberString(number);
    ASSERT_EQ(alarm.has_value(), characters <= kMaxNumberLength);
    ASSERT_EQ(pc.has_value(), characters <= kMaxNumberLength);
    if (!alarm) continue;
    // An alarm number writes every character as a digit, "c" or "d", never "f".
    std::size_t places = 0;
    for (const char place : alarm->substr(1)) {
      if (place != 'f' && place != ' ') ++places;
    }
    EXPECT_EQ(places, characters);
  }
}

}  // namespace
