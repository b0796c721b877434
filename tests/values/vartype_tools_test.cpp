// Escapes, binary digits, format keywords, byte edits and the low-byte rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "values/vartype_tools.h"

namespace {

TEST(ReadEscape, Table) {
  struct Case {
    const char* text;
    int consumed;
    char out;
  };
  // A backslash takes the next character as it is, apart from r, n and t, which become control
  // characters. Case matters, so \R gives a plain R. A digit after the backslash, a lone backslash
  // and text without a leading backslash consume 0.
  const Case cases[] = {
      {"\\r", 2, '\r'}, {"\\n", 2, '\n'},  {"\\t", 2, '\t'},   {"\\'", 2, '\''},
      {"\\\\", 2, '\\'}, {"\\q", 2, 'q'},  {"\\#x", 2, '#'},   {"\\R", 2, 'R'},
      {"\\0", 0, '?'},  {"\\9", 0, '?'},   {"\\", 0, '?'},     {"r", 0, '?'},
      {"", 0, '?'},     {"\\\x80", 2, '\x80'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row decodes to a question mark, so finding it afterwards proves that a rejected escape
    // left the output alone.
    char out = '?';
    EXPECT_EQ(CVartypeTools::ReadEscape(c.text, out), c.consumed);
    EXPECT_EQ(out, c.out);
  }
  char out = '?';
  EXPECT_EQ(CVartypeTools::ReadEscape(nullptr, out), 0);
}

TEST(WriteEscaped, Table) {
  struct Case {
    char in;
    const char* out;
  };
  // Control bytes without a short form and bytes from 80h up are all written as \#, so their value
  // is lost in the text. A backslash is written single and 7Fh goes out unchanged.
  const Case cases[] = {
      {'\r', "\\r"}, {'\n', "\\n"},     {'\t', "\\t"},     {'\'', "\\'"},  {'\0', "\\#"},
      {'\x1f', "\\#"}, {'\x80', "\\#"}, {'\xff', "\\#"},   {' ', " "},     {'\\', "\\"},
      {'A', "A"},    {'\x7f', "\x7f"},  {'"', "\""},
  };
  for (const Case& c : cases) {
    // The cast through unsigned char makes the trace print 255 for FFh, also where char is signed.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.in)));
    std::ostringstream out;
    CVartypeTools::WriteEscaped(out, c.in);
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(WriteBinary, Table) {
  struct Case {
    std::uint32_t value;
    int digits;
    const char* out;
  };
  // A digit count of 8 pads with zeros and keeps just the low eight bits, so 1FFh prints as eight
  // ones. A count of 0 prints from the highest set bit, so 31 gives 11111 and the value 0 prints
  // nothing.
  const Case cases[] = {
      {13, 8, "00001101"},   {0, 8, "00000000"}, {0x1ff, 8, "11111111"},
      {31, 0, "11111"},      {0, 0, ""},         {1, 0, "1"},
      {0xffffffffu, 0, "11111111111111111111111111111111"},
      {0x80000000u, 0, "10000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::ostringstream out;
    CVartypeTools::WriteBinary(out, c.value, c.digits);
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(ReadFormat, KeywordsMatchWholeTextOnly) {
  struct Case {
    const char* text;
    bool known;
    int format;
  };
  // The keywords map to format numbers 0 to 5, with str and chr sharing 5. The 9 in the rejected
  // rows is the starting value, which must stay; a trailing space or a capital letter is enough to
  // reject.
  const Case cases[] = {
      {"bin", true, 0},   {"oct", true, 1},    {"dec", true, 2},   {"hex", true, 3},
      {"hex0x", true, 4}, {"str", true, 5},    {"chr", true, 5},   {"HEX", false, 9},
      {"hex ", false, 9}, {"he", false, 9},    {"", false, 9},     {"hex0", false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int format = 9;
    EXPECT_EQ(CVartypeTools::ReadFormat(c.text, format), c.known);
    EXPECT_EQ(format, c.format);
  }
  int format = 9;
  EXPECT_FALSE(CVartypeTools::ReadFormat(nullptr, format));
}

TEST(EditBytes, AppendAndInsert) {
  struct Case {
    const char* text;
    bool ok;
    std::string after;  // starting from "abc"
  };
  // Numbers are reduced to their low byte: 300 is 12Ch, so 2Ch is appended. An insert position is
  // truncated first, so 1.9 means 1, and it may equal the size: 3 adds at the end of "abc", while
  // 4 is refused. Text after a complete append number is ignored. A refused edit leaves the bytes
  // unchanged.
  const Case cases[] = {
      {"append:41h", true, "abcA"},
      {"append:300", true, "abc\x2c"},
      {"append:-1 and more", true, "abc\xff"},
      {"append:", false, "abc"},
      {"append:x", false, "abc"},
      {"append 1", false, "abc"},
      {"insert:0,0dh", true, "\rabc"},
      {"insert:3,1", true, std::string("abc\x01")},
      {"insert:1.9,42h", true, "aBbc"},
      {"insert:-0.5,42h", true, "Babc"},    // truncates to position 0
      {"insert:4,1", false, "abc"},
      {"insert:9,1", false, "abc"},
      {"insert:-1,1", false, "abc"},
      {"insert:1e999,1", false, "abc"},
      {"insert:1", false, "abc"},
      {"insert:1,", false, "abc"},
      {"insert:,1", false, "abc"},
      {"insert:1;2", false, "abc"},
      {"insert:", false, "abc"},
      {"Append:1", false, "abc"},
      {"", false, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each row gets fresh bytes, so an edit that succeeds cannot affect the rows after it.
    std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
    EXPECT_EQ(CVartypeTools::EditBytes(c.text, bytes), c.ok);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.after);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(CVartypeTools::EditBytes(nullptr, bytes));
}

TEST(EditBytes, InsertOnAnEmptyValueAtPositionZero) {
  std::vector<std::uint8_t> bytes;
  // Position 0 equals the size of an empty value, so it is still a valid place to insert.
  EXPECT_TRUE(CVartypeTools::EditBytes("insert:0,7", bytes));
  EXPECT_EQ(bytes, std::vector<std::uint8_t>{7});
}

TEST(LowByte, TruncatesTowardZeroAndKeepsTheLowEightBits) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::uint8_t byte;
  };
  // The fraction is cut off first, then negative numbers wrap as in two's complement: -1.9 becomes
  // -1 and gives FFh, and -255 gives 256 - 255 = 1. 4294967553 is 2^32 + 257, whose low byte is 1,
  // so a conversion that clamped to 32 bits would fail here. Infinity and NaN have no low byte and
  // give 0.
  const Case cases[] = {
      {0, 0x00},         {13, 0x0d},     {255, 0xff},          {256, 0x00},
      {300, 0x2c},       {-1, 0xff},     {-256, 0x00},         {-255, 0x01},
      {1.9, 0x01},       {-1.9, 0xff},   {-0.5, 0x00},         {4294967553.0, 0x01},
      {-4294967295.0, 0x01},             {1e300, 0x00},        {std::ldexp(1.0, 60) + 4096, 0x00},
      {9007199254740991.0, 0xff},        // 2^53 - 1
      {inf, 0x00},       {-inf, 0x00},   {std::nan(""), 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CVartypeTools::LowByte(c.value), c.byte);
  }
}

}  // namespace
