// Escaping of outside text for terminals, logs and reports: every control character
// and every byte that is no UTF-8 becomes "\xNN", a backslash "\\"; other text stays.
// An escaped text holds no control byte and gives back exactly the bytes it came from.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/escape.h"
#include "text/utf8.h"

namespace {

TEST(EscapeControls, Cases) {
  const struct {
    std::string in;
    TEscapeEnd end;
    std::string out;
  } cases[] = {
      {"V6.12", TEscapeEnd::None, "V6.12"},
      {"", TEscapeEnd::None, ""},
      {std::string("a\0b", 3), TEscapeEnd::None, "a\\x00b"},
      {"\x07\x1b[31mred\x7f", TEscapeEnd::None, "\\x07\\x1b[31mred\\x7f"},
      {"tab\tcr\rlf\n", TEscapeEnd::None, "tab\\x09cr\\x0dlf\\x0a"},
      {"back\\slash \\x07", TEscapeEnd::None, "back\\\\slash \\\\x07"},
      {"\xC3\xBC\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", TEscapeEnd::None,
       "\xC3\xBC\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"},           // UTF-8 stays
      {"\xC2\x85\xC2\x9B\xC2\xA0", TEscapeEnd::None, "\\xc2\\x85\\xc2\\x9b\xC2\xA0"},  // C1
      {"\x9b\xff\xc0\xaf\xed\xa0\x80", TEscapeEnd::None,
       "\\x9b\\xff\\xc0\\xaf\\xed\\xa0\\x80"},                    // no UTF-8
      {"\xE2\x82", TEscapeEnd::None, "\\xe2\\x82"},              // cut off
      {"r 0 1\x07\r\n\n", TEscapeEnd::LineEnds, "r 0 1\\x07\r\n\n"},
      {"a\nb\r\n", TEscapeEnd::LineEnds, "a\\x0ab\r\n"},
      {"a\r\nb", TEscapeEnd::LineEnds, "a\\x0d\\x0ab"},
      {"\r\n", TEscapeEnd::LineEnds, "\r\n"},
      {"\xE2\x82\n", TEscapeEnd::LineEnds, "\\xe2\\x82\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(EscapeControls(c.in, c.end), c.out);
  }
}

// The reverse of EscapeControls, to show that nothing is lost or made ambiguous.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    }
  }
  return out;
}

TEST(EscapeControls, AnyBytesGiveNoControlByteAndComeBackWhole) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  // Short texts of any bytes, and texts built from the edge values.
  const std::string edges[] = {std::string(1, '\0'), "\x1f", " ", "\\", "\x7f", "\xc2\x80",
                               "\xc2\x9f", "\xc2\xa0", "\xdf\xbf", "\xef\xbf\xbf",
                               "\xf4\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\x80", "\xff", "x"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
      if (round % 2 == 0) {
        text += static_cast<char>(byte(random));
      } else {
        text += edges[static_cast<std::size_t>(byte(random)) % std::size(edges)];
      }
    }
    const std::string escaped = EscapeControls(text);
    for (std::size_t pos = 0; pos < escaped.size();) {
      char32_t codePoint = 0;
      const std::size_t step = Utf8SequenceLength(escaped, pos, &codePoint);
      ASSERT_NE(step, 0u) << "not UTF-8 at " << pos << ": " << escaped;
      ASSERT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) << escaped;
      pos += step;
    }
    ASSERT_EQ(Unescape(escaped), text);
  }
}

}  // namespace

namespace {

// A report field stays one field, and never a formula, whatever the handset sent.
TEST(CsvField, KeepsAFieldOneFieldAndNeverAFormula) {
  const struct {
    const char* raw;
    const char* field;
  } cases[] = {
      {"", ""},
      {"V6 04.21", "V6 04.21"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=4+1", "'=4+1"},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"+41", "'+41"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a=b", "a=b"},
      {"line\nend", "line\\x0aend"},
      {"\t=1", "\\x09=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.raw), c.field) << c.raw;
}

}  // namespace
