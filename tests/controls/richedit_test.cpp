/*
 * Checks a text control that holds a bounded window of the newest text. Text goes in through
 * Append or SetText; once it exceeds the limit, the oldest part is dropped, preferably up to a
 * line start. The limit counts characters, not bytes, and 0 means no limit. A revision number lets
 * a caller detect that the text has changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/controls.h"

namespace {

struct LimitCase {
  const char* what;
  int limit;
  std::vector<std::string> appends;
  std::string expected;
};

TEST(RichEdit, KeepsTheNewestTextWithinTheLimit) {
  // With limit 10, the three lines make 12 characters. The newest 10 would begin at the "c" of the
  // first line, so the cut moves on to the next line start and leaves "def" and "ghi", 8
  // characters.
  const LimitCase cases[] = {
      {"no limit", 0, {"abc\n", "def\n"}, "abc\ndef\n"},
      {"within the limit", 8, {"abc\n", "def\n"}, "abc\ndef\n"},
      {"drops the oldest line", 10, {"abc\n", "def\n", "ghi\n"}, "def\nghi\n"},
      {"cuts to a line start", 9, {"line1\n", "line2\n"}, "line2\n"},
      {"no line start near: cuts mid-line", 5, {"abcdefgh"}, "defgh"},
      {"one text longer than the limit", 4, {"0123456789"}, "6789"},
      {"counts characters, not bytes", 3, {"äöüß"}, "öüß"},
      {"last line kept even without line feed", 6, {"abc\n", "defgh"}, "defgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRichEdit edit(nullptr, "RichEditDebug");
    edit.SetMaxLength(c.limit);
    for (const auto& a : c.appends) edit.Append(a);
    EXPECT_EQ(edit.Text(), c.expected);
    EXPECT_EQ(edit.Length(), static_cast<int>(CharacterCount(c.expected)));
    if (c.limit > 0) {
      EXPECT_LE(edit.Length(), c.limit);
    }
  }
}

TEST(RichEdit, LongTraceStaysAtTheLimitAndEndsWithTheNewestLine) {
  TRichEdit trace(nullptr, "RichEditDebug");
  trace.SetMaxLength(30000);
  std::string all;
  for (int i = 0; i < 5000; ++i) {
    const std::string line =
        std::to_string(1000 + i) + "[" + std::to_string(i) + "]>: {'c 67 33'0dh 0ah}\n";
    all += line;
    trace.Append(line);
    ASSERT_LE(trace.Length(), 30000);
  }
  // A cut to a line start may lose part of a line, but not much more: lines here are at most 32
  // characters long, so the window must stay nearly full.
  EXPECT_GT(trace.Length(), 29000);
  // The window holds the newest text unchanged, starting at a line start.
  const std::string& kept = trace.Text();
  ASSERT_LT(kept.size(), all.size());
  EXPECT_EQ(all.substr(all.size() - kept.size()), kept);
  // The character just before the window must be a line feed. The size check above guarantees that
  // this index is not negative.
  EXPECT_EQ(all[all.size() - kept.size() - 1], '\n');
}

TEST(RichEdit, ACharacterSplitAcrossAppendsCountsOnce) {
  TRichEdit edit(nullptr, "RichEditDebug");
  edit.SetMaxLength(3);
  edit.Append("a\xC3");  // the first byte of "ä" alone
  // The two bytes join into one character, so the text is a, ä, b, c, and limit 3 drops the "a".
  // The literal is split because "b" and "c" would otherwise be read as further hex digits of the
  // escape.
  edit.Append("\xA4" "bc");
  EXPECT_EQ(edit.Length(), 3);
  EXPECT_EQ(edit.Text(), "\xC3\xA4" "bc");
}

TEST(RichEdit, SetTextClearLinesAndRevision) {
  TRichEdit edit(nullptr, "RichEditManualAnswer");
  const auto r0 = edit.TextRevision();
  edit.SetText("r 0 0A05 0111\r\nr 0\n");
  // Both line endings are stripped, and the final line feed does not add an empty third line.
  EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"r 0 0A05 0111", "r 0"}));
  EXPECT_EQ(edit.LineCount(), 2);
  edit.Append("partial");
  EXPECT_EQ(edit.Lines().back(), "partial");
  EXPECT_GT(edit.TextRevision(), r0);
  const auto r1 = edit.TextRevision();
  edit.Append("");
  // Appending nothing is not a change, so the revision must stand still.
  EXPECT_EQ(edit.TextRevision(), r1);
  edit.Clear();
  EXPECT_EQ(edit.Text(), "");
  EXPECT_EQ(edit.LineCount(), 0);
  EXPECT_GT(edit.TextRevision(), r1);
  edit.SetText("0123456789");
  edit.SetMaxLength(3);  // lowering the limit trims at once
  EXPECT_EQ(edit.Text(), "789");
  edit.SetMaxLength(2);
  edit.SetText("abcdef");
  EXPECT_EQ(edit.Text(), "ef");
}

}  // namespace
