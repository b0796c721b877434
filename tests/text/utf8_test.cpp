// The UTF-8 encoder, decoder and stepping rule: the boundaries of each sequence
// length, what is no character, that the decoder accepts exactly the sequences the
// encoder writes, and that a step is one sequence or one byte that is none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

std::string Encode(char32_t codePoint) {
  std::string out;
  Utf8Append(out, codePoint);
  return out;
}

TEST(Utf8Append, Boundaries) {
  const struct {
    char32_t codePoint;
    std::string bytes;
  } cases[] = {
      {0x0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, kReplacement},  // surrogates are no characters
      {0xDBFF, kReplacement},
      {0xDC00, kReplacement},
      {0xDFFF, kReplacement},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFD, kReplacement},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, kReplacement},  // beyond Unicode
      {0x1FFFFF, kReplacement},
      {0x7FFFFFFF, kReplacement},
      {0xFFFFFFFF, kReplacement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.codePoint));
    EXPECT_EQ(Encode(c.codePoint), c.bytes);
  }
  // It appends; what is there stays.
  std::string out = "a";
  Utf8Append(out, 0x20AC);
  Utf8Append(out, 0xD800);
  EXPECT_EQ(out, "a\xE2\x82\xAC" + kReplacement);
}

// Every character survives encoding and decoding, in the shortest form, with a lead
// byte followed only by continuation bytes; every surrogate is written as U+FFFD.
TEST(Utf8, EveryCodePointRoundTrips) {
  for (std::uint32_t value = 0; value <= 0x10FFFF; ++value) {
    const char32_t cp = value;
    const std::string bytes = Encode(cp);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      ASSERT_EQ(bytes, kReplacement) << value;
      continue;
    }
    const std::size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), expected) << value;
    char32_t decoded = 0;
    ASSERT_EQ(Utf8SequenceLength(bytes, 0, &decoded), expected) << value;
    ASSERT_EQ(decoded, cp);
    ASSERT_FALSE(Utf8IsContinuation(static_cast<unsigned char>(bytes[0]))) << value;
    for (std::size_t k = 1; k < bytes.size(); ++k) {
      ASSERT_TRUE(Utf8IsContinuation(static_cast<unsigned char>(bytes[k]))) << value;
    }
  }
}

TEST(Utf8SequenceLength, Cases) {
  const struct {
    const char* what;
    std::string text;
    std::size_t length;  // 0 = not a sequence
    char32_t codePoint;  // checked when length != 0
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"NUL", std::string(1, '\0'), 1, 0},
      {"first of two bytes", "\xC2\x80", 2, 0x80},
      {"last of two bytes", "\xDF\xBF", 2, 0x7FF},
      {"first of three bytes", "\xE0\xA0\x80", 3, 0x800},
      {"below the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
      {"above the surrogates", "\xEE\x80\x80", 3, 0xE000},
      {"last of three bytes", "\xEF\xBF\xBF", 3, 0xFFFF},
      {"first of four bytes", "\xF0\x90\x80\x80", 4, 0x10000},
      {"last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"bytes after the sequence are not its own", "\xC3\xA4\xC3\xA4", 2, 0xE4},
      {"overlong two bytes (C0)", "\xC0\x80", 0, 0},
      {"overlong two bytes (C1)", "\xC1\xBF", 0, 0},
      {"overlong three bytes", "\xE0\x80\x80", 0, 0},
      {"overlong three bytes, highest", "\xE0\x9F\xBF", 0, 0},
      {"overlong four bytes", "\xF0\x80\x80\x80", 0, 0},
      {"overlong four bytes, highest", "\xF0\x8F\xBF\xBF", 0, 0},
      {"first surrogate", "\xED\xA0\x80", 0, 0},
      {"last surrogate", "\xED\xBF\xBF", 0, 0},
      {"just beyond Unicode", "\xF4\x90\x80\x80", 0, 0},
      {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
      {"lead byte F7", "\xF7\xBF\xBF\xBF", 0, 0},
      {"five-byte form", "\xF8\x88\x80\x80\x80", 0, 0},
      {"byte FE", "\xFE", 0, 0},
      {"byte FF", "\xFF", 0, 0},
      {"truncated two bytes", "\xC2", 0, 0},
      {"truncated three bytes", "\xE2\x82", 0, 0},
      {"truncated four bytes", "\xF0\x90\x80", 0, 0},
      {"second byte no continuation", "\xC2" "A", 0, 0},
      {"third byte no continuation", "\xE2\x82" "A", 0, 0},
      {"fourth byte no continuation", "\xF0\x90\x80" "A", 0, 0},
      {"new lead byte inside a sequence", "\xE2\xC3\xA4", 0, 0},
      {"stray continuation 80", "\x80", 0, 0},
      {"stray continuation BF", "\xBF\x41", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char32_t codePoint = 0x12345;
    EXPECT_EQ(Utf8SequenceLength(c.text, 0, &codePoint), c.length);
    EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length);
    if (c.length != 0) {
      EXPECT_EQ(codePoint, c.codePoint);
    }
  }
}

TEST(Utf8SequenceLength, Positions) {
  const std::string text = "a\xC3\xA4\xE2\x82";  // 'a', U+00E4, a cut-off sequence
  const struct {
    std::size_t pos;
    std::size_t length;
  } cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {99, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(Utf8SequenceLength(text, c.pos), c.length);
  }
  char32_t codePoint = 0;
  ASSERT_EQ(Utf8SequenceLength(text, 1, &codePoint), 2u);
  EXPECT_EQ(codePoint, 0xE4u);
}

// The end of the text cuts a sequence even where the bytes behind it in memory
// would complete it.
TEST(Utf8SequenceLength, EndOfTextCutsASequence) {
  for (const std::string whole : {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    for (std::size_t size = 1; size < whole.size(); ++size) {
      SCOPED_TRACE(::testing::Message() << whole.size() << " bytes cut to " << size);
      EXPECT_EQ(Utf8SequenceLength(std::string_view(whole).substr(0, size), 0), 0u);
    }
    EXPECT_EQ(Utf8SequenceLength(whole, 0), whole.size());
  }
}

// Over every two-byte input, every three-byte input with a three-byte lead and the
// four-byte inputs with a four-byte lead and any second byte: the decoder accepts a
// sequence exactly when the encoder writes those very bytes for its value, so no
// overlong form, surrogate or value beyond U+10FFFF gets through, and it accepts as
// many sequences of each length as there are characters of that length.
TEST(Utf8SequenceLength, AcceptsExactlyWhatTheEncoderWrites) {
  std::size_t accepted[5] = {};
  const auto check = [&](const std::string& text) {
    char32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(text, 0, &codePoint);
    if (length == 0) {
      return true;
    }
    if (length == text.size()) {
      ++accepted[length];
    }
    return Encode(codePoint) == text.substr(0, length);
  };
  for (unsigned b0 = 0x80; b0 <= 0xFF; ++b0) {
    for (unsigned b1 = 0; b1 <= 0xFF; ++b1) {
      const std::string text{static_cast<char>(b0), static_cast<char>(b1)};
      ASSERT_TRUE(check(text)) << b0 << " " << b1;
    }
  }
  for (unsigned b0 = 0xE0; b0 <= 0xEF; ++b0) {
    for (unsigned b1 = 0; b1 <= 0xFF; ++b1) {
      for (unsigned b2 = 0; b2 <= 0xFF; ++b2) {
        const std::string text{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)};
        ASSERT_TRUE(check(text)) << b0 << " " << b1 << " " << b2;
      }
    }
  }
  for (unsigned b0 = 0xF0; b0 <= 0xFF; ++b0) {
    for (unsigned b1 = 0; b1 <= 0xFF; ++b1) {
      for (unsigned b2 : {0x00u, 0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
        for (unsigned b3 : {0x00u, 0x80u, 0xBFu, 0xFFu}) {
          const std::string text{static_cast<char>(b0), static_cast<char>(b1),
                                 static_cast<char>(b2), static_cast<char>(b3)};
          ASSERT_TRUE(check(text)) << b0 << " " << b1 << " " << b2 << " " << b3;
        }
      }
    }
  }
  EXPECT_EQ(accepted[2], 0x800u - 0x80u);
  EXPECT_EQ(accepted[3], 0x10000u - 0x800u - 0x800u);  // less the surrogates
  // Four-byte values from U+10000 to U+10FFFF: the second byte takes 0x90 to 0xBF
  // after F0, 0x80 to 0xBF after F1 to F3, 0x80 to 0x8F after F4; of the sampled
  // third and fourth bytes two each continue a sequence.
  EXPECT_EQ(accepted[4], (48u + 3u * 64u + 16u) * 2u * 2u);
}

// Stepping: a well-formed sequence is one step, each byte of anything else is a step
// of its own (U+FFFD), and only the end of the text gives 0.
TEST(Utf8Step, Cases) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::size_t> steps;
    std::vector<char32_t> codePoints;
  } cases[] = {
      {"empty", "", {}, {}},
      {"ASCII and NUL", std::string("a\0b", 3), {1, 1, 1}, {U'a', 0, U'b'}},
      {"one to four bytes", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {1, 2, 3, 4},
       {U'a', 0xE4, 0x20AC, 0x1F600}},
      {"edge values", "\x7F\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", {1, 2, 2, 3, 4},
       {0x7F, 0x80, 0x7FF, 0xFFFF, 0x10FFFF}},
      {"stray continuation bytes", "\x80\xBF" "a", {1, 1, 1}, {0xFFFD, 0xFFFD, U'a'}},
      {"lead byte, then continuations it cannot take", "\xC3\xA4\xA4", {2, 1},
       {0xE4, 0xFFFD}},
      {"cut sequence, then ASCII", "\xE2\x82z", {1, 1, 1}, {0xFFFD, 0xFFFD, U'z'}},
      {"cut at the end", "\xF0\x9F\x98", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"overlong form", "\xC0\xAF", {1, 1}, {0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {1, 1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"bytes that start nothing", "\xF5\xFF\xFE", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::size_t> steps;
    std::vector<char32_t> codePoints;
    for (std::size_t pos = 0; pos < c.text.size();) {
      char32_t codePoint = 0;
      const std::size_t step = Utf8Step(c.text, pos, &codePoint);
      ASSERT_GT(step, 0u);
      ASSERT_EQ(Utf8Step(c.text, pos), step);
      steps.push_back(step);
      codePoints.push_back(codePoint);
      pos += step;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(codePoints, c.codePoints);
    EXPECT_EQ(Utf8Step(c.text, c.text.size()), 0u);
    EXPECT_EQ(Utf8Step(c.text, c.text.size() + 5), 0u);
  }
}

// Over every two-byte input: a step is the decoder's sequence where there is one, else
// one byte, so the two never disagree on well-formed text.
TEST(Utf8Step, AgreesWithTheDecoder) {
  for (unsigned b0 = 0; b0 <= 0xFF; ++b0) {
    for (unsigned b1 = 0; b1 <= 0xFF; ++b1) {
      const std::string text{static_cast<char>(b0), static_cast<char>(b1)};
      const std::size_t sequence = Utf8SequenceLength(text, 0);
      ASSERT_EQ(Utf8Step(text, 0), sequence != 0 ? sequence : 1u) << b0 << " " << b1;
    }
  }
}

}  // namespace
