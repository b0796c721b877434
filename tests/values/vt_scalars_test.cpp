// The float, string, identifier, bool and undef types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "value_test_util.h"
#include "values/vt_scalars.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value goes in as raw bytes, not as text, so infinities, NaN and exact fractions reach the
// formatter without depending on the number reader.
std::string FloatText(double value, const char* option) {
  CVTFloat f;
  f.SetRaw(&value, sizeof value);
  // EXPECT is required here: a fatal ASSERT returns without a value and so does not compile in a
  // function that returns a string.
  EXPECT_TRUE(f.SetOption(option));
  return TextOf(f);
}

TEST(FloatToText, FormatsOf1Fh) {
  struct Case {
    const char* option;
    const char* text;
  };
  // All rows show 31, which is 1 * 16 + 15 in hex and 3 * 8 + 7 in octal. Unlike the vector's
  // bytes, the digits are not padded to a fixed width, and str gives the same text as dec.
  const Case cases[] = {
      {"hex", "1fh"}, {"hex0x", "0x1f"}, {"oct", "37o"}, {"bin", "11111b"}, {"dec", "31"}, {"str", "31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    CVTFloat f;
    // Capital hex digits are accepted on input, while the output rows expect lower case.
    ASSERT_EQ(f.FromText("1Fh"), 3);
    ASSERT_TRUE(f.SetOption(c.option));
    EXPECT_EQ(TextOf(f), c.text);
  }
}

TEST(FloatToText, IntegerFormatsRoundHalfUpTowardZero) {
  struct Case {
    double value;
    const char* option;
    const char* text;
  };
  // The results follow from adding 0.5 and then cutting the fraction. 2.5 becomes 3.0 and shows 3;
  // -1.5 becomes -1.0 and shows as ffffffff in 32 bits; -1.0 becomes -0.5 and shows 0. Zero in
  // binary has no digits, so only the suffix b is left.
  const Case cases[] = {
      {2.5, "hex", "3h"},
      {-0.7, "hex", "0h"},
      {-1.5, "hex", "ffffffffh"},
      {-1.0, "hex", "0h"},
      {-1.5, "oct", "37777777777o"},
      {-1.5, "bin", "11111111111111111111111111111111b"},
      {0.0, "bin", "b"},
      {255.4, "hex0x", "0xff"},
      // Outside the 32-bit range the shown integer is clamped; NaN shows 0.
      {1e300, "hex", "7fffffffh"},
      {-1e300, "hex", "80000000h"},
      {kInf, "hex", "7fffffffh"},
      {-kInf, "hex", "80000000h"},
      {kNaN, "hex", "0h"},
      {4294967296.0, "hex0x", "0x7fffffff"},
      {2147483646.4, "hex", "7ffffffeh"},
      {-2147483647.6, "hex", "80000001h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatText(c.value, c.option), c.text);
  }
}

TEST(FloatToText, DecimalFormatIsShortestGeneralForm) {
  struct Case {
    double value;
    const char* text;
  };
  // The general form keeps six significant digits, so 1234567 is shortened to 1.23457e+06 and does
  // not read back as the same number.
  const Case cases[] = {
      {0.0, "0"}, {2.5, "2.5"}, {100, "100"}, {0.1, "0.1"}, {1234567, "1.23457e+06"},
      {-0.000012345, "-1.2345e-05"}, {kInf, "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatText(c.value, "dec"), c.text);
  }
}

TEST(FloatToText, DecimalFormIgnoresTheStreamsFlags) {
  CVTFloat f;
  f.FromText("2.5");
  std::ostringstream out;
  // With these flags in effect 2.5 would come out as 2.500000, so ToText must not let the caller's
  // settings reach the number.
  out << std::fixed << std::hex;
  f.ToText(out);
  EXPECT_EQ(out.str(), "2.5");
}

TEST(Float, DisplayIntegerIsDefinedForEveryDouble) {
  EXPECT_EQ(CVTFloat::DisplayInteger(1e10), 2147483647);
  // The lowest 32-bit value is written as a subtraction because the literal 2147483648 does not
  // fit in an int, even with a minus sign in front.
  EXPECT_EQ(CVTFloat::DisplayInteger(-1e10), -2147483647 - 1);
  EXPECT_EQ(CVTFloat::DisplayInteger(kNaN), 0);
  EXPECT_EQ(CVTFloat::DisplayInteger(-kInf), -2147483647 - 1);
  EXPECT_EQ(CVTFloat::DisplayInteger(2.5), 3);
  EXPECT_EQ(CVTFloat::DisplayInteger(-0.7), 0);
}

TEST(Float, FromTextSetRawAndBytes) {
  CVTFloat f;
  // Format 2 is dec, the default for floats; vectors start with 3, hex.
  EXPECT_EQ(f.Format(), 2);
  EXPECT_EQ(f.FromText("1e2 rest"), 3);
  EXPECT_EQ(TextOf(f), "100");
  EXPECT_EQ(f.FromText("x"), 0);
  EXPECT_EQ(TextOf(f), "100") << "rejected text keeps the value";

  // The array is one byte longer than a double, and the AAh fill makes a write past the eighth
  // byte visible.
  std::uint8_t buffer[9] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  // A float is written whole or not at all: 7 bytes of room give 0 and leave the buffer untouched,
  // where a string would write as much as fits.
  EXPECT_EQ(f.ToBytes(buffer, 7), 0u);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(f.ToBytes(buffer, 8), 8u);
  double back = 0;
  std::memcpy(&back, buffer, 8);
  EXPECT_EQ(back, 100.0);
  EXPECT_EQ(buffer[8], 0xAA);
  EXPECT_EQ(f.RawSize(), 8u);

  CVTFloat g;
  g.SetRaw(f.RawData(), f.RawSize());
  EXPECT_EQ(TextOf(g), "100");
}

TEST(Float, Compare) {
  struct Case {
    double value;
    double other;
    int result;
  };
  // NaN is neither less nor greater than any number, so both NaN rows give 0, the same result as
  // equality. Code that sorts or searches with Compare cannot tell the two apart.
  const Case cases[] = {
      {1, 2, -1}, {2, 1, 1}, {1, 1, 0}, {kNaN, 1, 0}, {1, kNaN, 0}, {-kInf, 0, -1}, {0.0, -0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CVTFloat f;
    f.SetRaw(&c.value, 8);
    EXPECT_EQ(f.Compare(&c.other, 8), c.result);
  }
}

TEST(Float, SetOptionTakesFormatKeywordsOnly) {
  CVTFloat f;
  EXPECT_TRUE(f.SetOption("oct"));
  EXPECT_EQ(f.Format(), 1);
  // Byte edits belong to vectors, so a float refuses them; after both refusals the format must
  // still be the octal set above.
  EXPECT_FALSE(f.SetOption("append:1"));
  EXPECT_FALSE(f.SetOption("octal"));
  EXPECT_EQ(f.Format(), 1);
}

TEST(StringFromText, QuotedText) {
  struct Case {
    const char* text;
    int consumed;
    std::string value;  // starting from "old"
  };
  // The count includes both quotes, so 'A\tB' written with an escape consumes 6 characters for 3
  // bytes. Reading ends at the first unescaped quote, which is why 'ab'cd' consumes 4. A rejected
  // text keeps the old value, whereas a vector keeps the bytes read before the error.
  const Case cases[] = {
      {"'A\\tB'", 6, "A\tB"},
      {"'' rest", 2, ""},
      {"'it\\'s'", 7, "it's"},
      {"'a\\\\b'", 6, "a\\b"},
      {"'\\q'", 4, "q"},
      {"'ab'cd'", 4, "ab"},
      {"'A\\tB", 0, "old"},   // no closing quote
      {"'", 0, "old"},
      {"'a\\", 0, "old"},     // escape at the end
      {"'a\\7'", 0, "old"},   // digit escape
      {"", 0, "old"},
      {"abc'", 0, "old"},
      {" 'a'", 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CVTString s;
    s.SetRaw("old", 3);
    EXPECT_EQ(s.FromText(c.text), c.consumed);
    EXPECT_EQ(RawBytes(s), c.value);
  }
}

TEST(StringToText, EscapedAndQuoted) {
  CVTString s;
  ASSERT_EQ(s.FromText("'A\\tB'"), 6);
  EXPECT_EQ(TextOf(s), "'A\\tB'");
  // With size 0 the string still takes all four bytes, so the content runs up to the terminating
  // zero.
  s.SetRaw("\x01q'\x90", 0);
  EXPECT_EQ(TextOf(s), "'\\#q\\'\\#'");
}

TEST(StringToBytes, NeverWritesPastTheCapacity) {
  struct Case {
    std::size_t capacity;
    std::size_t written;
    std::string buffer;  // the first five bytes afterwards, '*' = untouched
  };
  // Capacity 4 leaves room for a terminating zero after the three characters. That zero is written
  // but not counted, so the result stays 3; with capacity 3 or less there is no terminator, and a
  // caller must rely on the returned count.
  const Case cases[] = {
      {0, 0, "*****"},
      {2, 2, "ab***"},
      {3, 3, "abc**"},
      {4, 3, std::string("abc\0*", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    CVTString s;
    s.SetRaw("abc", 3);
    std::uint8_t buffer[5] = {'*', '*', '*', '*', '*'};
    EXPECT_EQ(s.ToBytes(buffer, c.capacity), c.written);
    // The length is given explicitly so that the terminator and the byte behind it are compared
    // too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), c.buffer);
  }
}

TEST(StringCompare, StandardStringOrder) {
  struct Case {
    const char* value;
    const char* text;
    int result;
  };
  // Bytes compare as unsigned, so 80h sorts above the letter a, and a text that is a prefix of the
  // other sorts first. Results are exactly -1, 0 or 1.
  const Case cases[] = {
      {"abc", "abc", 0}, {"abc", "abd", -1}, {"abc", "abb", 1}, {"abc", "ab", 1},
      {"abc", "abcd", -1}, {"", "", 0}, {"", "a", -1}, {"a", "", 1}, {"\x80", "a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " vs " + c.text);
    CVTString s;
    s.SetRaw(c.value, 0);
    EXPECT_EQ(s.Compare(c.text, 0), c.result);
    CVTIdentifier id;
    id.SetRaw(c.value, 0);
    EXPECT_EQ(id.Compare(c.text, 0), c.result);
  }
}

TEST(StringCompare, ReadsTheTextOnlyAsFarAsNeeded) {
  CVTString s;
  s.SetRaw("ab", 0);
  // The array has no terminator. The value ends after two characters and the text goes on with c,
  // which settles the order at the third byte; reading a fourth would leave the allocation.
  std::unique_ptr<char[]> unterminated(new char[3]{'a', 'b', 'c'});
  EXPECT_EQ(s.Compare(unterminated.get(), 0), -1);
  // Null sorts below the non-empty value "ab", so it acts like an empty text.
  EXPECT_EQ(s.Compare(nullptr, 0), 1);
}

TEST(IdentifierFromText, NameRun) {
  struct Case {
    const char* text;
    int consumed;
    const char* value;  // starting from "old"
  };
  // A name starts with an ASCII letter or underscore, and digits may follow. The run stops at the
  // first other byte, so the two-byte accented letter ends the name after a, and at the start it
  // rejects the text.
  const Case cases[] = {
      {"_x1 more", 3, "_x1"}, {"abc-def", 3, "abc"}, {"Z", 1, "Z"},       {"a\xc3\xa9", 1, "a"},
      {"1x", 0, "old"},       {"", 0, "old"},         {" x", 0, "old"},    {"-x", 0, "old"},
      {"\xc3\xa9", 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CVTIdentifier id;
    id.SetRaw("old", 0);
    EXPECT_EQ(id.FromText(c.text), c.consumed);
    EXPECT_EQ(RawBytes(id), c.value);
    EXPECT_EQ(TextOf(id), c.value) << "written bare";
  }
}

TEST(Identifier, SlotsLikeString) {
  RegisterValueTypes();
  CVTIdentifier id;
  id.FromText("abc");
  EXPECT_EQ(id.TypeId(), typeIdIdentifier);
  EXPECT_EQ(id.RawSize(), 3u);
  std::uint8_t buffer[4] = {'*', '*', '*', '*'};
  // Two characters fit and no terminator is added when the buffer is full, so the third byte keeps
  // its asterisk.
  EXPECT_EQ(id.ToBytes(buffer, 2), 2u);
  EXPECT_EQ(buffer[2], '*');
  EXPECT_FALSE(id.SetOption("hex"));
}

TEST(BoolFromText, Words) {
  struct Case {
    const char* text;
    int consumed;
    const char* after;  // starting from false
  };
  // Only the beginning of the text has to match, so "trueish" consumes 4 and leaves the rest to
  // the caller. Case matters, and leading spaces are not skipped.
  const Case cases[] = {
      {"true", 4, "true"}, {"trueish", 4, "true"}, {"false", 5, "false"}, {"TRUE", 0, "false"},
      {"tru", 0, "false"}, {"", 0, "false"},       {" true", 0, "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CVTBool b;
    EXPECT_EQ(b.FromText(c.text), c.consumed);
    EXPECT_EQ(TextOf(b), c.after);
  }
  CVTBool b;
  // The table starts from false, where a failed read that reset the value would go unnoticed;
  // starting from true shows that rejected text keeps it.
  b.FromText("true");
  EXPECT_EQ(b.FromText("fals"), 0);
  EXPECT_EQ(TextOf(b), "true");
}

TEST(Bool, BytesAndCompare) {
  CVTBool b;
  std::uint8_t buffer[2] = {0xAA, 0xAA};
  EXPECT_EQ(b.ToBytes(buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 0xAA);
  b.FromText("true");
  EXPECT_EQ(b.ToBytes(buffer, 2), 1u);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 0xAA);
  EXPECT_EQ(b.RawSize(), 1u);

  struct Case {
    const char* value;
    std::uint8_t other;
    int result;
  };
  // A byte of 2 gives 0 against both false and true, so a result of 0 does not prove that the two
  // sides are equal.
  const Case cases[] = {
      {"false", 1, -1}, {"true", 0, 1}, {"true", 1, 0}, {"false", 0, 0}, {"false", 2, 0}, {"true", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " vs " + std::to_string(c.other));
    CVTBool v;
    v.FromText(c.value);
    EXPECT_EQ(v.Compare(&c.other, 1), c.result);
  }

  const std::uint8_t two = 2;
  CVTBool raw;
  // SetRaw stores a nonzero byte as 1: the 2 reads as true, and the raw content is then 1, not 2.
  raw.SetRaw(&two, 1);
  EXPECT_EQ(TextOf(raw), "true");
  EXPECT_EQ(*static_cast<const std::uint8_t*>(raw.RawData()), 1);
}

TEST(Undef, Slots) {
  RegisterValueTypes();
  CVTUndef u;
  EXPECT_EQ(TextOf(u), "undef");
  EXPECT_EQ(u.TypeId(), typeIdUndef);
  // Null with size 0 gives 1; the other three combinations, which have either a pointer or a size,
  // give 0.
  EXPECT_EQ(u.Compare(nullptr, 0), 1);
  EXPECT_EQ(u.Compare("x", 1), 0);
  EXPECT_EQ(u.Compare(nullptr, 1), 0);
  EXPECT_EQ(u.Compare("", 0), 0);
  EXPECT_EQ(u.RawSize(), 0u);
  EXPECT_EQ(u.RawData(), nullptr);
  std::uint8_t buffer[1] = {0xAA};
  EXPECT_EQ(u.ToBytes(buffer, 1), 0u);
  EXPECT_EQ(buffer[0], 0xAA);
  // The word is matched as a prefix, so 5 characters of "undefined" are consumed and "ined" is
  // left over.
  EXPECT_EQ(u.FromText("undefined"), 5);
  EXPECT_EQ(u.FromText("Undef"), 0);
  EXPECT_EQ(u.FromText("unde"), 0);
  EXPECT_FALSE(u.SetOption("hex"));
}

TEST(ScalarTypeIds, MatchTheRegistry) {
  RegisterValueTypes();
  EXPECT_EQ(CVTFloat().TypeId(), typeIdFloat);
  EXPECT_EQ(CVTString().TypeId(), typeIdString);
  EXPECT_EQ(CVTBool().TypeId(), typeIdBool);
  EXPECT_FALSE(CVTString().SetOption("hex"));
  EXPECT_FALSE(CVTBool().SetOption("hex"));
}

}  // namespace
