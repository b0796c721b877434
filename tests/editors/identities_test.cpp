// The subscription identities: check characters, key filters and the editors of the
// access code, the PARK, the SARI and the serial numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_support.h"
#include "controls/characters.h"
#include "editors/editor_rules.h"

namespace {

// Checks the identity rules twice: first as plain functions on characters, then through the
// window, where typed or set text has to reach the same results. Chars turns a text into the
// character list that the two check character rules take. The window tests build on a fixture that
// shows a page and types key by key, so the key filters run as they would for a user, while
// SetText puts in texts that typing cannot produce. Buttons and neighbouring boxes are put into a
// known state before an edit, so a later change can be put down to that edit.
std::vector<char32_t> Chars(const std::string& text) { return CharactersOf(text); }

// ---- Rules. ----

struct CheckCase {
  const char* text;
  // An empty string means that no check character can be given, for a wrong length or a negative
  // sum.
  const char* check;
};

TEST(ParkCheckCharacter, WeighsElevenDigitsAfterTheLengthIndicator) {
  // The digits carry the weights 3 to 13 because the two characters of 31 take 1 and 2: 3·1 + 1·2
  // = 5 is the start value. The remainder by 11 is the result, with * for 10; 12345670123 gives 5
  // + 270 = 275 = 25·11, hence 0.
  const CheckCase cases[] = {
      {"00000000000", "5"},  // only the start value of "31"
      {"12345670123", "0"},
      {"10000000000", "8"},  // 5 + 3·1
      {"00000000001", "7"},  // 5 + 13·1 = 18
      {"00000000004", "2"},  // 5 + 13·4 = 57
      {"90000000000", "*"},  // 5 + 3·9 = 32, remainder 10
      {"0000000000", ""},    // ten digits: no check character
      {"", ""},
      {"###########", ""},  // negative sum
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(editor_rules::ParkCheckCharacter(Chars(c.text)), c.check) << c.text;
  }
}

TEST(ParkCheckCharacter, ReadsOnlyTheFirstElevenCharacters) {
  EXPECT_EQ(editor_rules::ParkCheckCharacter(Chars("000000000009")),
            editor_rules::ParkCheckCharacter(Chars("00000000000")));
}

TEST(IpeiCheckCharacter, WeighsTwelveDigitsByTheirPosition) {
  // Here the weights run from 1 to 12 with no start value: 40 leaves 7 after 3·11, and # counts as
  // -13, which makes the sum negative.
  const CheckCase cases[] = {
      {"000000000000", "0"},
      {"000000000100", "*"},  // 10·1
      {"000000000010", "0"},  // 11·1
      {"100000000000", "1"},
      {"000000000001", "1"},  // 12·1
      {"012340000000", "7"},  // 2·1 + 3·2 + 4·3 + 5·4 = 40
      {"00000000000", ""},    // eleven digits: no check character
      {"#00000000000", ""},   // negative sum
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(editor_rules::IpeiCheckCharacter(Chars(c.text)), c.check) << c.text;
  }
}

TEST(KeyFilters, DigitFilterPassesDigitsAndControlCharacters) {
  // An int counter, since a signed char could never reach 128 and the loop would not end.
  for (int code = 0; code < 128; ++code) {
    const char key = static_cast<char>(code);
    const bool digit = key >= '0' && key <= '9';
    EXPECT_EQ(editor_rules::PassesDigitFilter(key), digit || code < 32) << code;
    EXPECT_EQ(editor_rules::PassesDialFilter(key), digit || code < 32 || key == '#' || key == '*')
        << code;
  }
  // Code 127 is a control character too, but it is not below 32 and so is refused.
  EXPECT_FALSE(editor_rules::PassesDigitFilter('\x7f'));
  // 0xE4 is negative where char is signed, so a bare comparison with 32 would let it through as a
  // control character.
  EXPECT_FALSE(editor_rules::PassesDialFilter(static_cast<char>(0xE4)));
}

// ---- The editors on the window model. ----

class Identities : public EditorWindowTest {
protected:
  // A failed assertion leaves this helper only; the calling test goes on.
  void Show(TTabSheet* page) { ASSERT_TRUE(form_->PageControlMain->SetActivePage(page)); }
  // Types each character; returns the edit's text.
  std::string Type(TEdit* edit, const std::u32string& keys) {
    // The result of each key is ignored on purpose, because the filter cases type keys that are
    // meant to be refused.
    for (char32_t key : keys) edit->UserTypeChar(key);
    return edit->Text();
  }
};

TEST_F(Identities, TypingIntoTheAccessCodeWithoutAConnectionMarksIt) {
  Show(form_->TabSheetSubscription);
  ASSERT_FALSE(form_->SpeedButtonStart->Down());
  ASSERT_FALSE(form_->ButtonAc_W->Enabled());
  EXPECT_EQ(Type(form_->EditAc, U"1234"), "1234");
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
  EXPECT_TRUE(form_->ButtonAc_R->Enabled());
  // Emptying it again never unmarks it.
  form_->EditAc->SetText("");
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
}

TEST_F(Identities, AccessCodeLongerThanEightCharactersDoesNotMark) {
  form_->EditAc->SetText("123456789");  // possible only by program
  // Nine characters exceed the limit of eight, so only the read is offered; shortening the text to
  // eight brings the write.
  EXPECT_FALSE(form_->ButtonAc_W->Enabled());
  EXPECT_TRUE(form_->ButtonAc_R->Enabled());
  form_->EditAc->SetText("12345678");
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
}

TEST_F(Identities, FactoryCodeBoxMarksTheAccessCode) {
  form_->CheckBoxACFactory->SetChecked(true);
  EXPECT_TRUE(form_->ButtonAc_R->Enabled());
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
}

struct FilterCase {
  const char* title;
  TEdit* TFormMain::*edit;
  TTabSheet* TFormMain::*page;
  std::u32string typed;
  const char* shown;
};

std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.title; }

class Filter : public Identities, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filter, SwallowsWhatTheFilterRefuses) {
  const FilterCase& c = GetParam();
  Connect();
  // Each edit is typed into with its own page active, so the case has to name the matching page.
  Show((*form_).*(c.page));
  EXPECT_EQ(Type((*form_).*(c.edit), c.typed), c.shown);
}

// The backspace case shows that control characters pass and act: 12, then 1, then 13. The SARI and
// the alarm number accept # and *, which the access code drops.
const FilterCase kFilterCases[] = {
    {"ac_letters", &TFormMain::EditAc, &TFormMain::TabSheetSubscription, U"1a2b", "12"},
    {"ac_dial_characters", &TFormMain::EditAc, &TFormMain::TabSheetSubscription, U"1#2*3", "123"},
    {"ac_backspace", &TFormMain::EditAc, &TFormMain::TabSheetSubscription, U"12\b3", "13"},
    {"pin_letters", &TFormMain::EditPin, &TFormMain::TabSheetConfiguration_1, U"x1y2", "12"},
    {"pin_umlaut", &TFormMain::EditPin, &TFormMain::TabSheetConfiguration_1, U"1\u00e42", "12"},
    {"sari_dial", &TFormMain::EditSari, &TFormMain::TabSheetSubscription, U"#1*a2", "#1*2"},
    {"alarm_dial", &TFormMain::EditAlarmNr, &TFormMain::TabSheetConfiguration_1, U"0*9#x+",
     "0*9#"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Filter, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Identities, ParkShowsItsCheckCharacterAndOffersOnlyARead) {
  Connect();
  const CheckCase cases[] = {{"00000000000", "5"}, {"12345670123", "0"}, {"1234", ""}};
  for (const CheckCase& c : cases) {
    // Switched off in each round, so the enabled read must come from this very text.
    form_->ButtonPark_R->SetEnabled(false);
    form_->EditPark->SetText(c.text);
    EXPECT_EQ(form_->EditParkCS->Text(), c.check) << c.text;
    EXPECT_TRUE(form_->ButtonPark_R->Enabled());
    EXPECT_FALSE(form_->ButtonPark_W->Enabled());
  }
}

TEST_F(Identities, EachSerialNumberShowsItsCheckCharacterBesideIt) {
  const CheckCase cases[] = {{"000000000000", "0"}, {"000000000100", "*"}, {"00000", ""}};
  for (const CheckCase& c : cases) {
    // A dash is no result of the rule, so it stays visible if the handler leaves this box alone.
    form_->EditIPEICsVyx->SetText("-");
    form_->EditSerialNumber->SetText(c.text);
    EXPECT_EQ(form_->EditIPEICs->Text(), c.check) << c.text;
    EXPECT_EQ(form_->EditIPEICsVyx->Text(), "-") << "the Vyx box belongs to the Vyx edit";
  }
  form_->EditIPEICs->SetText("-");
  form_->EditSerialNumberVyx->SetText("000000000100");
  EXPECT_EQ(form_->EditIPEICsVyx->Text(), "*");
  EXPECT_EQ(form_->EditIPEICs->Text(), "-");
}

TEST_F(Identities, SariOffEmptiesTheSariAndLocksItsEdit) {
  Connect();
  form_->EditSari->SetText("31000000000005");
  // Setting the SARI has marked the write already; clearing it shows that the box marks it by
  // itself.
  form_->ButtonSari_W->SetEnabled(false);
  form_->CheckBoxSariOff->SetChecked(true);
  for (TEdit* edit : {form_->EditSari, form_->EditSariCS, form_->ShowSARI, form_->EditSariLen}) {
    EXPECT_EQ(edit->Text(), "") << edit->Name();
  }
  EXPECT_FALSE(form_->EditSari->Enabled());
  EXPECT_TRUE(form_->ButtonSari_W->Enabled());
  EXPECT_TRUE(form_->ButtonSari_R->Enabled());
  form_->CheckBoxSariOff->SetChecked(false);
  EXPECT_TRUE(form_->EditSari->Enabled());
}

}  // namespace
