/*
 * Exercises the text edit, first with texts set by program, then with typing, pasting and
 * finishing by the technician, and also the UTF-8 helpers that count characters. User input passes
 * the key filter, the length limit and the read-only and usability checks; SetText skips the
 * limit. The fixture's change handler records the text after each change, so the tests can compare
 * the number of handler runs with the number of real changes. Some tests put their own handler in
 * its place, and the record then stays empty.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"

namespace {

// The two key filters of the editors: digits, and digits with the dial characters.
void DigitFilter(TComponent*, char& key) {
  // Setting the key to 0 swallows it. Codes below 32 must pass, or backspace would stop working.
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative and
  // count as a control code.
  if (!((key >= '0' && key <= '9') || static_cast<unsigned char>(key) < 32)) key = 0;
}
// Lets through what the digit filter does, plus # and *.
void DialFilter(TComponent*, char& key) {
  if (!((key >= '0' && key <= '9') || static_cast<unsigned char>(key) < 32 || key == '#' ||
        key == '*'))
    key = 0;
}

class EditFixture : public ::testing::Test {
protected:
  TForm form{nullptr, "F"};
  TEdit* edit = new TEdit(&form, "EditAc", &form);
  std::vector<std::string> seen;  // texts the change handler saw

  void SetUp() override {
    // The handler runs after the text has changed, so it records the new text.
    edit->OnChange = [this](TComponent* sender) {
      EXPECT_EQ(sender, edit);
      seen.push_back(edit->Text());
    };
  }
};

TEST_F(EditFixture, ProgramTextRunsTheHandlerOnlyOnARealChange) {
  struct Step {
    const char* text;
    std::size_t calls;
  };
  // The repeated "12" and the repeated empty text add no call, so six settings give three changes.
  const Step steps[] = {{"", 0}, {"12", 1}, {"12", 1}, {"123", 2}, {"", 3}, {"", 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    edit->SetText(s.text);
    EXPECT_EQ(edit->Text(), s.text);
    EXPECT_EQ(seen.size(), s.calls);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"12", "123", ""}));
}

TEST_F(EditFixture, ProgramTextIsNotCutToMaxLengthButTypingStopsThere) {
  edit->SetMaxLength(4);
  edit->SetText("123456");
  EXPECT_EQ(edit->Text(), "123456");
  // The text has 6 characters against a limit of 4. The limit blocks further typing but does not
  // shorten what is already there.
  EXPECT_FALSE(edit->UserTypeChar('7'));
  EXPECT_EQ(edit->Text(), "123456");
  // Deleting still works on a full edit.
  EXPECT_TRUE(edit->UserTypeChar('\b'));
  EXPECT_EQ(edit->Text(), "12345");
}

struct TypeCase {
  const char* what;
  // A null filter lets every key through to the edit's other checks.
  TKeyPressEvent filter;
  int maxLength;
  bool readOnly;
  bool numbersOnly;
  const char* start;
  // Held as UTF-32 so that one element is one character; in UTF-8 the loop would type the bytes of
  // "ä" singly.
  std::u32string typed;  // one UserTypeChar per character, at the end
  const char* expected;
};

TEST_F(EditFixture, TypingGoesThroughFilterLimitAndStyle) {
  // In the backspace row, "123" loses two characters and the 4 lands behind the 1, giving "14". In
  // the umlaut row, the limit of 3 admits three characters although they take six bytes.
  const TypeCase cases[] = {
      {"no filter", nullptr, 0, false, false, "", U"a1#", "a1#"},
      {"digit filter swallows letters", DigitFilter, 0, false, false, "", U"1a2b3", "123"},
      {"digit filter swallows dial chars", DigitFilter, 0, false, false, "", U"1#*2", "12"},
      {"dial filter keeps # and *", DialFilter, 0, false, false, "", U"1#x*2", "1#*2"},
      {"dial filter passes backspace", DialFilter, 0, false, false, "123", U"\b\b4", "14"},
      {"max length 4", nullptr, 4, false, false, "", U"123456", "1234"},
      {"max length counts characters", nullptr, 3, false, false, "", U"äöüß", "äöü"},
      {"read-only takes nothing", nullptr, 0, true, false, "12", U"3\b", "12"},
      {"numbers only", nullptr, 0, false, true, "", U"1a2-3", "123"},
      {"digit filter and non-ASCII", DigitFilter, 0, false, false, "", U"1ä2", "12"},
      {"non-ASCII without filter", nullptr, 0, false, false, "", U"Grüße", "Grüße"},
      {"other control chars insert nothing", nullptr, 0, false, false, "ab", U"\r\t\x1b", "ab"},
      {"backspace on empty", nullptr, 0, false, false, "", U"\b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit->OnKeyPress = c.filter;
    edit->SetMaxLength(c.maxLength);
    edit->SetReadOnly(c.readOnly);
    edit->SetNumbersOnly(c.numbersOnly);
    edit->SetText(c.start);
    // Setting the start text may already have run the handler, so the record is cleared to count
    // typing alone.
    seen.clear();
    std::string previous = edit->Text();
    std::size_t changes = 0;
    for (char32_t ch : c.typed) {
      const bool changed = edit->UserTypeChar(ch);
      // The return value means that the text changed, not that the key was accepted: backspace on
      // an empty edit passes the filter but returns false.
      EXPECT_EQ(changed, edit->Text() != previous);
      if (changed) ++changes;
      previous = edit->Text();
    }
    EXPECT_EQ(edit->Text(), c.expected);
    EXPECT_EQ(seen.size(), changes);  // the handler ran once per real change
  }
}

TEST_F(EditFixture, TypingAtTheCaretInsertsAndDeletesThere) {
  edit->SetText("1245");
  // Caret 2 lies between "12" and "45", so the result is "12" + "3" + "45".
  EXPECT_TRUE(edit->UserTypeChar('3', 2));
  EXPECT_EQ(edit->Text(), "12345");
  EXPECT_TRUE(edit->UserTypeChar('\b', 1));  // deletes the "1"
  EXPECT_EQ(edit->Text(), "2345");
  // Backspace removes the character before the caret, and at caret 0 there is none.
  EXPECT_FALSE(edit->UserTypeChar('\b', 0));
  EXPECT_TRUE(edit->UserTypeChar('9', 99));  // past the end = at the end
  EXPECT_EQ(edit->Text(), "23459");
  edit->SetText("äb");
  EXPECT_TRUE(edit->UserTypeChar(U'ö', 1));  // caret counts characters, not bytes
  EXPECT_EQ(edit->Text(), "äöb");
}

TEST_F(EditFixture, TypingOverASelectionReplacesIt) {
  struct Case {
    const char* what;
    int maxLength;
    const char* start;
    char32_t ch;
    int caret, selection;
    const char* expected;
  };
  // The caret is where the selection starts. With caret 2 and selection 40 on "123", only the "3"
  // can be replaced, giving "129". On a full edit the selected characters are counted out first,
  // so 5 - 5 + 1 stays within the limit of 5.
  const Case cases[] = {
      {"replace two characters", 0, "12345", '9', 1, 2, "1945"},
      {"backspace deletes the selection only", 0, "12345", '\b', 1, 3, "15"},
      {"full edit: typing over a selection is allowed", 5, "12345", '9', 0, 5, "9"},
      {"full edit without selection refuses", 5, "12345", '9', 2, 0, "12345"},
      {"selection past the end is cut", 0, "123", '9', 2, 40, "129"},
      {"negative selection counts as none", 0, "123", '9', 1, -2, "1923"},
      {"swallowed key keeps the selection's text", 0, "123", 'x', 0, 3, "123"},
  };
  edit->OnKeyPress = DigitFilter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit->SetMaxLength(c.maxLength);
    edit->SetText(c.start);
    // No row replaces a text with an equal one by an accepted key, so comparing start and expected
    // text predicts the return value.
    EXPECT_EQ(edit->UserTypeChar(c.ch, c.caret, c.selection), std::string(c.start) != c.expected);
    EXPECT_EQ(edit->Text(), c.expected);
  }
}

TEST_F(EditFixture, AFilterMayReplaceTheKey) {
  // The key comes by reference, and the edit inserts what the filter leaves in it: "x" arrives as
  // "X", while "1" passes unchanged.
  edit->OnKeyPress = [](TComponent*, char& key) {
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  };
  edit->UserTypeChar('x');
  edit->UserTypeChar('1');
  EXPECT_EQ(edit->Text(), "X1");
}

TEST_F(EditFixture, PasteFiltersEachCharacterAndCutsToTheLimit) {
  edit->OnKeyPress = DialFilter;
  edit->SetMaxLength(6);
  // Filtering comes before cutting: the text filters to "49030123456", and its first six
  // characters are kept. Cutting first would leave only "490" from "+49 (0".
  EXPECT_TRUE(edit->UserSetText("+49 (0)30-123 456"));
  EXPECT_EQ(edit->Text(), "490301");
  ASSERT_EQ(seen.size(), 1u);  // one change, one handler call
  // Replacing a selection: "0301" -> "X" filtered away, leaving "49".
  EXPECT_TRUE(edit->UserReplace(2, 4, "x"));
  EXPECT_EQ(edit->Text(), "49");
  // Pasting the same text changes nothing and runs nothing.
  EXPECT_FALSE(edit->UserSetText("49"));
  // One call for the first paste and one for the replacement; pasting the same "49" adds none.
  EXPECT_EQ(seen.size(), 2u);
  // Selecting all and deleting empties the edit.
  EXPECT_TRUE(edit->UserSetText(""));
  EXPECT_EQ(edit->Text(), "");
  // Line breaks in pasted text are dropped.
  EXPECT_TRUE(edit->UserSetText("12\r\n34"));
  EXPECT_EQ(edit->Text(), "1234");
}

TEST_F(EditFixture, PasteRespectsReadOnlyAndUsability) {
  edit->SetReadOnly(true);
  EXPECT_FALSE(edit->UserSetText("abc"));
  // Made writable again before disabling, so the refusals below come from the disabled state
  // alone.
  edit->SetReadOnly(false);
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->UserSetText("abc"));
  EXPECT_FALSE(edit->UserTypeChar('a'));
  EXPECT_EQ(edit->Text(), "");
  EXPECT_TRUE(seen.empty());
}

TEST_F(EditFixture, OutOfRangeSelectionIsClamped) {
  edit->SetText("abc");
  // Start -5 becomes 0 and the length is cut to the three characters present, so the whole text is
  // replaced.
  EXPECT_TRUE(edit->UserReplace(-5, 100, "z"));
  EXPECT_EQ(edit->Text(), "z");
  // Start 50 becomes the end of "z", where nothing is left to replace, so this is a plain
  // insertion.
  EXPECT_TRUE(edit->UserReplace(50, 3, "y"));
  EXPECT_EQ(edit->Text(), "zy");
}

TEST_F(EditFixture, AHandlerThatCorrectsTheTextSettles) {
  // A value above 2 is replaced by "2"; the nested change runs once more and stops.
  int calls = 0;
  edit->OnChange = [&](TComponent*) {
    ++calls;
    // The check for an empty text comes first because std::stoi throws on one. Setting "7" makes
    // the first call, which sets "2" and so makes the second; 2 is not above 2, so it ends there.
    if (!edit->Text().empty() && std::stoi(edit->Text()) > 2) edit->SetText("2");
  };
  edit->SetText("7");
  EXPECT_EQ(edit->Text(), "2");
  EXPECT_EQ(calls, 2);
}

TEST(Characters, CountOffsetAndInvalidBytes) {
  EXPECT_EQ(CharacterCount(""), 0u);
  EXPECT_EQ(CharacterCount("abc"), 3u);
  EXPECT_EQ(CharacterCount("äöü"), 3u);
  EXPECT_EQ(CharacterCount("\xE2\x82\xAC"), 1u);      // euro sign
  EXPECT_EQ(CharacterCount("\xF0\x9F\x98\x80"), 1u);  // four-byte character
  EXPECT_EQ(CharacterCount("\xC3"), 1u);              // cut sequence: one invalid byte
  EXPECT_EQ(CharacterCount("\xE2\x82"), 2u);          // cut three-byte sequence
  EXPECT_EQ(CharacterCount("\xC0\xAF"), 2u);          // overlong form
  // The "ä" takes two bytes, so character 1 starts at byte 2. An index past the end gives the full
  // length, 3 bytes.
  EXPECT_EQ(CharacterOffset("äb", 1), 2u);
  EXPECT_EQ(CharacterOffset("äb", 9), 3u);
  // The literal is split because "b" is also a hex digit and would otherwise be read as part of
  // the escape.
  const auto decoded = CharactersOf("a\xFF" "b");
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[1], U'\xFFFD');
  std::string out;
  Utf8Append(out, U'\x20AC');
  // One above the last Unicode code point, 0x10FFFF, so the replacement character EF BF BD is
  // appended instead.
  Utf8Append(out, 0x110000);
  EXPECT_EQ(out, "\xE2\x82\xAC\xEF\xBF\xBD");
}

// Typing() tells the change handler whether the technician typed the change; a text set
// by program, even from inside that handler, is no typing.
TEST_F(EditFixture, TypingIsTrueOnlyWhileTheTechniciansChangeIsHandled) {
  std::vector<std::pair<std::string, bool>> changes;
  edit->OnChange = [&](TComponent*) {
    // Recorded before the rewrite, so the typed "123" comes ahead of the nested "99". The nested
    // change sees Typing() as false although the technician's change is still being handled.
    changes.emplace_back(edit->Text(), edit->Typing());
    if (edit->Text() == "123") edit->SetText("99");  // a rewrite by the handler
  };
  ASSERT_TRUE(edit->UserTypeChar(U'1'));
  // A length of 0 selects nothing, so the "2" is inserted behind the "1".
  ASSERT_TRUE(edit->UserReplace(1, 0, "2"));
  EXPECT_FALSE(edit->Typing());
  edit->SetText("12");  // same text: nothing runs
  ASSERT_TRUE(edit->UserSetText("123"));
  edit->SetText("5");
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{
                         {"1", true}, {"12", true}, {"123", true}, {"99", false}, {"5", false}}));
  // Restored after a handler that throws.
  edit->OnChange = [](TComponent*) { throw std::runtime_error("handler"); };
  // The handler's exception reaches the caller, and the typing flag must be reset on that path
  // too, or later program changes would pass as typed.
  EXPECT_THROW(edit->UserTypeChar(U'7'), std::runtime_error);
  EXPECT_FALSE(edit->Typing());
}

TEST_F(EditFixture, FinishingRunsOnEditingDoneOnlyForAUsableWritableEdit) {
  int done = 0;
  edit->OnEditingDone = [&](TComponent* sender) {
    EXPECT_EQ(sender, edit);
    ++done;
  };
  edit->UserFinishEditing();  // also with the text unchanged
  EXPECT_EQ(done, 1);
  edit->SetReadOnly(true);
  edit->UserFinishEditing();
  // Writable again, so the next call is refused because the edit is disabled and not because it is
  // read-only.
  edit->SetReadOnly(false);
  edit->SetEnabled(false);
  edit->UserFinishEditing();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(seen.empty()) << "finishing changes no text";
}

}  // namespace
