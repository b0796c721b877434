// The edit-change rule and the editors built on it.
#include <gtest/gtest.h>

#include "editor_test_support.h"

namespace {

// Sets texts into the window's edits and checks what the change handlers make of them: derived
// fields, colours, limited values, error dialogs and the read and write buttons that become
// enabled. The fixture adds a second status text to the language file, so the expected hint and
// status message come from the file written in SetUp. Where a test needs the connected rule it
// calls Connect() before setting the text, because a PIN set without the start button down is not
// offered for writing. Two case tables feed the parameterised tests for the SARI and for the
// limits.
class EditChange : public EditorWindowTest {
protected:
  std::string Texts() const override {
    return "<labelStatus9>nicht gesetzt</labelStatus9>"
           "<labelStatus17>Tramveko aktiv!</labelStatus17>";
  }
};

struct SariCase {
  const char* title;
  // Fourteen characters split into 2 for the length, 11 for the value and 1 typed check character:
  // 31000000000005 gives 31, 00000000000 and 5.
  const char* text;
  const char* length;
  const char* sari;
  // The calculated character, not the typed one: for 31000000000004 it is 5 although the text ends
  // in 4, which is what turns the edit red.
  const char* check;
  TColor sariColor;
  TColor checkColor;
  bool writeMarked;  // connected
};

std::ostream& operator<<(std::ostream& out, const SariCase& c) { return out << c.title; }

class Sari : public EditChange, public ::testing::WithParamInterface<SariCase> {};

TEST_P(Sari, DerivesLengthValueAndCheckCharacter) {
  const SariCase& c = GetParam();
  Connect();
  form_->EditSari->SetText(c.text);
  EXPECT_EQ(form_->EditSariLen->Text(), c.length);
  EXPECT_EQ(form_->ShowSARI->Text(), c.sari);
  EXPECT_EQ(form_->EditSariCS->Text(), c.check);
  EXPECT_EQ(form_->EditSari->Color(), c.sariColor);
  EXPECT_EQ(form_->EditSariCS->Color(), c.checkColor);
  EXPECT_EQ(form_->ButtonSari_W->Enabled(), c.writeMarked);
  EXPECT_TRUE(form_->ButtonSari_R->Enabled());
}

// With 31 the weighted sum is 3·1 + 1·2 = 5 and the zeros add nothing, so the check character is
// 5. With ## each character counts 35 - 48 = -13, the sum is negative and no check character
// results, yet the write is still offered. Thirteen characters are one short, so nothing is
// derived.
const SariCase kSariCases[] = {
    {"matching", "31000000000005", "31", "00000000000", "5", clWindow, clWindow, true},
    {"mismatch", "31000000000004", "31", "00000000000", "5", clRed, clGreen, true},
    {"thirteen", "3100000000000", "", "", "", clWhite, clWhite, false},
    {"negative_sum", "##000000000000", "##", "00000000000", "", clWindow, clWindow, true},
};

// The title becomes part of the test name, so it must be unique in the table and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Sari, ::testing::ValuesIn(kSariCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(EditChange, EmptyingTheSariWhitensButKeepsTheDerivedTexts) {
  Connect();
  form_->EditSari->SetText("31000000000004");
  ASSERT_TRUE(form_->ButtonSari_W->Enabled());
  form_->EditSari->SetText("");
  EXPECT_EQ(form_->EditSari->Color(), clWhite);
  EXPECT_EQ(form_->EditSariCS->Color(), clWhite);
  // Emptying resets the colours only; the value, the check character and the write mark of the
  // previous text stay.
  EXPECT_EQ(form_->ShowSARI->Text(), "00000000000");
  EXPECT_EQ(form_->EditSariCS->Text(), "5");
  EXPECT_TRUE(form_->ButtonSari_W->Enabled());
}

TEST_F(EditChange, RuleNeedsAConnectionAndTheMinimumLength) {
  form_->EditPin->SetText("1234");
  EXPECT_FALSE(form_->ButtonPin_W->Enabled()) << "no connection";
  EXPECT_EQ(form_->EditPin->Hint(), "");
  Connect();
  // One character below the minimum of four; it also makes the 1234 that follows a real change of
  // text.
  form_->EditPin->SetText("123");
  EXPECT_FALSE(form_->ButtonPin_W->Enabled());
  form_->EditPin->SetText("1234");
  EXPECT_TRUE(form_->ButtonPin_W->Enabled());
  form_->EditPin->SetText("");
  EXPECT_FALSE(form_->ButtonPin_W->Enabled());
  EXPECT_EQ(form_->EditPin->Hint(), "nicht gesetzt");
}

TEST_F(EditChange, AccessCodeMarksWithoutAConnection) {
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetSubscription));
  ASSERT_TRUE(form_->EditAc->UserTypeChar(U'7'));
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
  EXPECT_TRUE(form_->ButtonAc_R->Enabled());
}

struct ClampCase {
  const char* title;
  // A pointer to member, because the table exists before any window does; each test applies it to
  // its own form_.
  TEdit* TFormMain::*edit;
  const char* typed;
  const char* shown;
};

std::ostream& operator<<(std::ostream& out, const ClampCase& c) { return out << c.title; }

class Clamp : public EditChange, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(Clamp, ReplacesValuesAboveTheLimit) {
  Connect();
  TEdit* edit = (*form_).*(GetParam().edit);
  edit->SetText(GetParam().typed);
  EXPECT_EQ(edit->Text(), GetParam().shown);
  // A value above the limit is replaced silently, unlike a text that is no integer, which raises a
  // dialog.
  EXPECT_TRUE(dialogs_.errors.empty());
}

const ClampCase kClampCases[] = {
    {"phrase_300", &TFormMain::EditPhrase, "300", "255"},
    {"phrase_0", &TFormMain::EditPhrase, "0", "0"},
    {"confirmation_7", &TFormMain::EditConfirmation, "7", "2"},
    {"confirmation_2", &TFormMain::EditConfirmation, "2", "2"},
    {"range_300", &TFormMain::EditRangeAl, "300", "255"},
    {"range_255", &TFormMain::EditRangeAl, "255", "255"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Clamp, ::testing::ValuesIn(kClampCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(EditChange, PhraseZeroMarksWhileConnected) {
  Connect();
  form_->EditPhrase->SetText("0");
  EXPECT_TRUE(form_->ButtonPhrase_W->Enabled());
}

TEST_F(EditChange, RangeZeroSwitchesTheRangeAlarmOff) {
  Connect();
  form_->EditRangeAl->SetText("0");
  EXPECT_TRUE(form_->CheckBoxRangeOff->Checked());
  EXPECT_FALSE(form_->EditRangeAl->Enabled());
  EXPECT_FALSE(form_->EditRangeRssi->Enabled());
  // A new threshold switches it on again.
  form_->EditRangeAl->SetText("12");
  EXPECT_FALSE(form_->CheckBoxRangeOff->Checked());
  EXPECT_TRUE(form_->EditRangeAl->Enabled());
}

TEST_F(EditChange, RssiIsLimitedOnlyWhileAThresholdIsSet) {
  Connect();
  form_->EditRangeRssi->SetText("70");
  EXPECT_EQ(form_->EditRangeRssi->Text(), "70");
  form_->EditRangeAl->SetText("10");
  // 71 differs from both 70 and 63, so this is a change of text whatever the edit holds by now.
  form_->EditRangeRssi->SetText("71");
  EXPECT_EQ(form_->EditRangeRssi->Text(), "63");
}

TEST_F(EditChange, InvalidIntegerShowsTheErrorDialogAndMarksNothing) {
  Connect();
  form_->ButtonRangeAl_W->SetEnabled(false);
  form_->EditRangeAl->SetText("1x");
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "'1x' is not a valid integer value");
  EXPECT_FALSE(form_->ButtonRangeAl_W->Enabled());
  // An empty RSSI while a threshold is set fails the same way.
  form_->EditRangeAl->SetText("5");
  form_->EditRangeRssi->SetText("3");
  form_->EditRangeRssi->SetText("");
  // The count rises by exactly one, so the valid 5 and 3 raised no dialog and the emptied RSSI
  // did.
  EXPECT_EQ(dialogs_.errors.size(), 2u);
}

TEST_F(EditChange, LastEmptiedNumberSwitchesTheConfirmationOff) {
  Connect();
  form_->EditAlarmNr->SetText("112");
  form_->EditBusyNoTwo->SetText("0815");
  form_->CheckBoxConfirmation->SetChecked(true);
  form_->EditAlarmNr->SetText("");
  // One of the two numbers is still set, so the confirmation survives until that one is emptied
  // too.
  EXPECT_TRUE(form_->CheckBoxConfirmation->Checked());
  form_->EditBusyNoTwo->SetText("");
  EXPECT_FALSE(form_->CheckBoxConfirmation->Checked());
  EXPECT_TRUE(form_->ButtonBusyNo_W->Enabled());
}

TEST_F(EditChange, FeaturePackCannotBeChangedUnderTheTramvekoProtocol) {
  Connect();
  form_->CheckBoxTKProtokoll->SetChecked(true);
  form_->EditFeaturePack->SetText("72FF");
  EXPECT_TRUE(form_->ButtonFeaturePack_W->Visible());
  EXPECT_FALSE(form_->ButtonFeaturePack_W->Enabled());
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->EditStatusBar->Text(), "Tramveko aktiv!");
  form_->CheckBoxTKProtokoll->SetChecked(false);
  form_->EditFeaturePack->SetText("7FDF");
  EXPECT_TRUE(form_->ButtonFeaturePack_W->Enabled());
}

TEST_F(EditChange, VyxNumbersMarkTheSharedVyxPair) {
  // The fixture's window is built with "advanced"; this one without it, and it needs its own start
  // button pressed.
  auto vyx = apptest::MakeForm({}, &dialogs_);
  ASSERT_TRUE(vyx->SpeedButtonStart->SetDown(true));
  vyx->EditBusyNoThreeVyx->SetText("");
  vyx->EditAlarmNrVyx->SetText("110");
  EXPECT_TRUE(vyx->ButtonBusyNoVyx_W->Enabled());
  EXPECT_TRUE(vyx->ButtonBusyNoVyx_R->Enabled());
  EXPECT_FALSE(vyx->ButtonAlarmNr_W->Enabled());
}

}  // namespace
