// The vector type: brace notation in and out, bytes, comparison, options.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "value_test_util.h"
#include "values/vt_vector.h"

namespace {

// Takes the size explicitly so that zero bytes inside the literal survive; building a string from
// the pointer alone would stop at the first one.
std::string B(const char* text, std::size_t size) {
  return std::string(text, size);
}

// Rejected rows carry expected bytes too, because a failed read leaves the value with what was
// collected up to the error.
struct BraceCase {
  const char* text;
  int consumed;       // 0 = rejected
  std::string bytes;  // what the value holds afterwards, accepted or not
};

// Each number adds its low byte, so 300, -1 and 1.9 give 2Ch, FFh and 01h. An item that is no
// number still adds a zero byte before the text is rejected: in "{0x0d}" the 0 is read, then x
// fails, which leaves two zero bytes. Some literals are split in two because a hex escape would
// otherwise take in the digit that follows it.
const BraceCase kBraces[] = {
    {"{'c 67 2c'0dh 0ah}", 18, "c 67 2c\r\n"},
    {"{'c 4'0dh 0ah}", 14, "c 4\r\n"},
    {"{20h}", 5, " "},
    {"{' C'}", 6, " C"},
    {"{0dh}", 5, "\r"},
    {"{ 'a' 'b' }", 11, "ab"},
    {"{'a''b'}", 8, "ab"},
    {"{}", 2, ""},
    {"{ }", 3, ""},
    {"{''}", 4, ""},
    {"{1}trailing text", 3, "\x01"},
    {"{300 -1 1.9}", 12, "\x2c\xff\x01"},
    {"{1.5 2.5}", 9, "\x01\x02"},
    {"{256 -256}", 10, B("\0\0", 2)},
    {"{4294967553}", 12, "\x01"},      // the true low byte of a large number
    {"{1e999}", 7, B("\0", 1)},         // infinity has no low byte: 0
    {"{101b 17o 13 ffh}", 17, "\x05\x0f\x0d\xff"},
    {"{'\\q'}", 6, "q"},
    {"{'\\''}", 6, "'"},
    {"{'\\\\'}", 6, "\\"},
    {"{'\\r\\n\\t'}", 10, "\r\n\t"},
    {"{'}'}", 5, "}"},
    {"{\t1\r\n2\x80\xff" "3 }", 11, "\x01\x02\x03"},  // controls and 0x80-0xFF separate
    {"{\x01\x1f" "7}", 5, "\x07"},
    {"{'\x80\xff'}", 6, "\x80\xff"},   // inside quotes every byte counts
    // Rejected.
    {"", 0, ""},
    {"x{1}", 0, ""},
    {" {1}", 0, ""},
    {"{", 0, ""},
    {"{1", 0, "\x01"},
    {"{1 2", 0, "\x01\x02"},
    {"{1\x80", 0, "\x01"},
    {"{'c 4'0dh 0ah", 0, "c 4\r\n"},   // no closing brace: the bytes stay
    {"{'", 0, ""},
    {"{'abc", 0, "abc"},               // no closing quote
    {"{'a\\", 0, "a"},                 // escape at the end of the text
    {"{'a\\1'}", 0, "a"},              // backslash and digit
    {"{'it's'}", 0, B("it\0", 3)},     // quote ends the item; s is no number
    {"{0dh0ah}", 0, B("\0", 1)},       // two numbers need a separator
    {"{0x0d}", 0, B("\0\0", 2)},       // hex0x notation is not read back
    {"{1 x}", 0, B("\x01\0", 2)},
    {"{1,2}", 0, B("\x01\0", 2)},
    {"{'a'}'", 5, "a"},
};

TEST(VectorFromText, BraceNotation) {
  for (const BraceCase& c : kBraces) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    CVTVector v;
    // The old content must be gone in every row, including the rejected ones, so no expected value
    // contains "old".
    v.SetRaw("old", 3);
    EXPECT_EQ(v.FromText(c.text), c.consumed);
    EXPECT_EQ(RawBytes(v), c.bytes);
  }
}

TEST(VectorFromText, NullTextIsRejected) {
  CVTVector v;
  v.SetRaw("old", 3);
  EXPECT_EQ(v.FromText(nullptr), 0);
  // Null clears the value as well; a caller that needs the old bytes after a failed read has to
  // save them first.
  EXPECT_EQ(v.RawSize(), 0u);
}

TEST(VectorFromText, NeverReadsPastTheTerminator) {
  // Exact-size heap copies: ASan reports any read beyond the terminating zero.
  for (const char* text : {"{", "{ ", "{\x80", "{\xff\xff", "{'", "{'a", "{'\\", "{1", "{1 ",
                           "{ffh", "{1e", "{'a'", "{\x01"}) {
    SCOPED_TRACE(text);
    // The copy includes the terminator and nothing after it, so the first byte past the text lies
    // outside the allocation.
    const std::size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    CVTVector v;
    // None of these texts has a closing brace, so each must be rejected at the terminator,
    // whichever state the reader is in.
    EXPECT_EQ(v.FromText(copy.get()), 0);
  }
}

TEST(VectorToText, EveryFormat) {
  struct Case {
    const char* option;
    std::string bytes;
    const char* text;
  };
  // Numeric formats write each byte at a fixed width: eight binary digits, three octal or decimal,
  // two hex. The str and chr formats put all bytes into one quoted run. With no bytes the numeric
  // formats leave two spaces between the braces, while str leaves an empty pair of quotes.
  const Case cases[] = {
      {"bin", "\x0d", "{ 00001101b }"},
      {"oct", "\x0d", "{ 015o }"},
      {"dec", "\x0d", "{ 013 }"},
      {"hex", "\x0d", "{ 0dh }"},
      {"hex0x", "\x0d", "{ 0x0d }"},
      {"str", "\x0d", "{ '\\r' }"},
      {"chr", "\x0d", "{ '\\r' }"},
      {"hex", "c 4\r\n", "{ 63h 20h 34h 0dh 0ah }"},
      {"str", "c 4\r\n", "{ 'c 4\\r\\n' }"},
      {"bin", B("\xff\0", 2), "{ 11111111b 00000000b }"},
      {"oct", B("\xff\0", 2), "{ 377o 000o }"},
      {"dec", B("\xff\0", 2), "{ 255 000 }"},
      {"hex0x", "\xff\xab", "{ 0xff 0xab }"},
      {"str", B("\0\x7f\x80\\'\t", 6), "{ '\\#\x7f\\#\\\\'\\t' }"},
      {"hex", "", "{  }"},
      {"bin", "", "{  }"},
      {"str", "", "{ '' }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.text);
    CVTVector v;
    // Pointer and size are passed together because some rows contain zero bytes.
    v.SetRaw(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(v.SetOption(c.option));
    EXPECT_EQ(TextOf(v), c.text);
  }
}

TEST(VectorToText, DefaultFormatIsHex) {
  CVTVector v;
  EXPECT_EQ(v.Format(), 3);
  v.SetRaw("\x0d", 1);
  EXPECT_EQ(TextOf(v), "{ 0dh }");
}

TEST(VectorToText, StreamKeepsTheBaseAndFillOfTheLastByte) {
  CVTVector v;
  v.SetRaw("\x0d", 1);
  std::ostringstream out;
  // The 255 comes out as 0ff because the hex base and the zero fill are still set on the stream.
  // Code that writes numbers to the same stream afterwards must set its own base and fill.
  v.ToText(out) << std::setw(3) << 255;
  EXPECT_EQ(out.str(), "{ 0dh }0ff");
}

std::string AllBytes() {
  std::string all;
  // The counter is an int because an 8-bit one would wrap to 0 before reaching 256, and the loop
  // would not end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all;
}

TEST(VectorRoundTrip, FormatsBinOctDecHexReadBackExactly) {
  const std::string all = AllBytes();
  // Decimal bytes are padded, as in 013, so this also relies on the reader taking a leading zero
  // as decimal, not octal. The formats hex0x and str are left out because they do not read back
  // exactly.
  for (const char* option : {"bin", "oct", "dec", "hex"}) {
    SCOPED_TRACE(option);
    CVTVector out;
    out.SetRaw(all.data(), all.size());
    ASSERT_TRUE(out.SetOption(option));
    const std::string text = TextOf(out);
    CVTVector in;
    // Consuming the full length shows that the reader got to the closing brace and did not stop
    // early.
    EXPECT_EQ(in.FromText(text.c_str()), static_cast<int>(text.size()));
    EXPECT_EQ(RawBytes(in), all);
  }
}

TEST(VectorRoundTrip, StrFormatMapsHiddenBytesToHash) {
  std::string bytes;
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    // A backslash is written single and would then form an escape with the next byte, which shifts
    // everything after it; the next test covers it alone.
    if (b == '\\') continue;
    bytes.push_back(static_cast<char>(b));
    // These bytes come back unchanged. All others are written as \#, which reads back as a plain
    // hash sign. The quote needs no special case, since its escape restores it.
    const bool shown = b == '\r' || b == '\n' || b == '\t' || (b >= 0x20 && b < 0x80);
    expected.push_back(shown ? static_cast<char>(b) : '#');
  }
  CVTVector out;
  out.SetRaw(bytes.data(), bytes.size());
  ASSERT_TRUE(out.SetOption("str"));
  const std::string text = TextOf(out);
  CVTVector in;
  EXPECT_EQ(in.FromText(text.c_str()), static_cast<int>(text.size()));
  EXPECT_EQ(RawBytes(in), expected);
}

TEST(VectorRoundTrip, StrFormatWritesABackslashAsItself) {
  CVTVector out;
  // The content is three bytes: a, a backslash and n. Its text form looks like an escape, so
  // reading it back gives two bytes, a and a line feed.
  out.SetRaw("a\\n", 3);
  out.SetOption("str");
  const std::string text = TextOf(out);
  EXPECT_EQ(text, "{ 'a\\n' }");
  CVTVector in;
  EXPECT_EQ(in.FromText(text.c_str()), static_cast<int>(text.size()));
  EXPECT_EQ(RawBytes(in), "a\n");
}

TEST(VectorRoundTrip, Hex0xFormatIsNotReadBack) {
  CVTVector out;
  out.SetRaw("\x0d", 1);
  out.SetOption("hex0x");
  const std::string text = TextOf(out);
  CVTVector in;
  // In "{ 0x0d }" the number reader takes only the leading 0, and the x after it starts no number,
  // so the whole text is rejected.
  EXPECT_EQ(in.FromText(text.c_str()), 0);
}

TEST(VectorSetOption, EditsAndKeywords) {
  struct Case {
    const char* option;
    bool ok;
    std::string after;  // starting from "abc", format hex
    const char* text;
  };
  // Edits change the bytes and leave the hex format alone, while keywords change the format and
  // leave the bytes alone. A refused option must do neither, which is why both the bytes and the
  // text are checked. Position 3 is the end of "abc" and is allowed; 4 is not.
  const Case cases[] = {
      {"append:41h", true, "abcA", "{ 61h 62h 63h 41h }"},
      {"insert:0,0dh", true, "\rabc", "{ 0dh 61h 62h 63h }"},
      {"insert:3,0ah", true, "abc\n", "{ 61h 62h 63h 0ah }"},
      {"insert:9,1", false, "abc", "{ 61h 62h 63h }"},
      {"insert:4,1", false, "abc", "{ 61h 62h 63h }"},
      {"append:", false, "abc", "{ 61h 62h 63h }"},
      {"delete:0", false, "abc", "{ 61h 62h 63h }"},
      {"dec", true, "abc", "{ 097 098 099 }"},
      {"chr", true, "abc", "{ 'abc' }"},
      {"Hex", false, "abc", "{ 61h 62h 63h }"},
      {"", false, "abc", "{ 61h 62h 63h }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    CVTVector v;
    v.SetRaw("abc", 3);
    EXPECT_EQ(v.SetOption(c.option), c.ok);
    EXPECT_EQ(RawBytes(v), c.after);
    EXPECT_EQ(TextOf(v), c.text);
  }
  CVTVector v;
  EXPECT_FALSE(v.SetOption(nullptr));
}

TEST(VectorToBytes, CutsAtTheCapacity) {
  struct Case {
    std::size_t length;
    std::size_t capacity;
    std::size_t written;
  };
  const Case cases[] = {{1030, 1024, 1024}, {5, 1024, 5}, {5, 5, 5}, {5, 0, 0}, {0, 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<std::uint8_t> content(c.length);
    // Because 7 is odd, the low bytes run through all 256 values before repeating, so a copy that
    // starts at the wrong offset does not match.
    for (std::size_t i = 0; i < c.length; ++i) content[i] = static_cast<std::uint8_t>(i * 7);
    CVTVector v;
    v.SetRaw(content.data(), content.size());
    // The 16 extra bytes catch writes past the capacity and keep the buffer non-empty when the
    // capacity is 0.
    std::vector<std::uint8_t> buffer(c.capacity + 16, 0xAA);
    EXPECT_EQ(v.ToBytes(buffer.data(), c.capacity), c.written);
    EXPECT_TRUE(std::equal(content.begin(), content.begin() + static_cast<long>(c.written),
                           buffer.begin()));
    for (std::size_t i = c.written; i < buffer.size(); ++i) {
      // ASSERT ends the test at the first damaged byte, so one overrun does not report a failure
      // for every byte after it.
      ASSERT_EQ(buffer[i], 0xAA) << "written past the bytes at " << i;
    }
  }
}

TEST(VectorSetRaw, TakesExactlyTheGivenBytes) {
  CVTVector v;
  // Zero bytes in the middle and at the end count as content, unlike in a string value set with
  // size 0.
  v.SetRaw("a\0b\0", 4);
  EXPECT_EQ(RawBytes(v), B("a\0b\0", 4));
  // A null pointer empties the value whatever size comes with it.
  v.SetRaw(nullptr, 5);
  EXPECT_EQ(v.RawSize(), 0u);
  v.SetRaw("xyz", 3);
  // The source points into the value's own storage, so clearing or reallocating before the copy
  // would destroy the bytes being read.
  v.SetRaw(v.RawData(), v.RawSize());  // from its own bytes
  EXPECT_EQ(RawBytes(v), "xyz");
}

TEST(VectorCompare, AgainstZeroTerminatedText) {
  struct Case {
    std::string value;
    const char* text;
    std::size_t size;
    int result;
  };
  // The compared length m is the smaller of the given size and the value's length. If those bytes
  // match, the next character of the text decides: "abX" with size 2 matches on "ab", then X shows
  // that the text goes on, so the result is -1. "ab" with size 2 ends there and gives 0, although
  // the value has a third byte.
  const Case cases[] = {
      {"abc", "abc", 3, 0},    {"abc", "abd", 3, -1},  {"abc", "abb", 3, 1},
      {"abc", "ab", 3, 1},     // text shorter than the compared length
      {"abc", "abcd", 3, -1},  // text longer
      {"abc", "abcd", 9, -1},  {"abc", "abc", 9, 0},   {"abc", "ab", 2, 0},
      {"abc", "x", 0, -1},     {"abc", "", 0, 0},      {"", "", 5, 0},
      {"", "a", 5, -1},        {"\x80", "a", 1, 1},    // unsigned bytes
      {"a", "\x80", 1, -1},    {"abc", "abX", 2, -1},  // only the first m bytes of the value count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + " vs " + c.text);
    CVTVector v;
    v.SetRaw(c.value.data(), c.value.size());
    EXPECT_EQ(v.Compare(c.text, c.size), c.result);
  }
}

TEST(VectorCompare, ReadsNoFurtherThanNeeded) {
  // Buffers without a terminator: only the compared bytes and one more may be read.
  CVTVector v;
  v.SetRaw("ab", 2);
  std::unique_ptr<char[]> three(new char[3]{'a', 'b', 'c'});
  // Both bytes of the value match, so the c is read to see whether the text goes on. It is the
  // last byte of the allocation.
  EXPECT_EQ(v.Compare(three.get(), 3), -1);
  std::unique_ptr<char[]> two(new char[2]{'a', 'x'});
  // With size 1 only the a is compared, and x is the one extra byte that may be looked at; it is
  // not zero, so the text counts as longer.
  EXPECT_EQ(v.Compare(two.get(), 1), -1);
  // Null behaves like an empty text: with size 0 nothing is compared and the result is 0, with
  // size 2 the value is the greater one.
  EXPECT_EQ(v.Compare(nullptr, 0), 0);
  EXPECT_EQ(v.Compare(nullptr, 2), 1);
}

TEST(VectorSlots, TypeIdAndRawContent) {
  RegisterValueTypes();
  CVTVector v;
  EXPECT_EQ(v.TypeId(), typeIdVector);
  v.FromText("{1 2 3}");
  EXPECT_EQ(v.RawSize(), 3u);
  EXPECT_EQ(RawBytes(v), "\x01\x02\x03");
}

}  // namespace
