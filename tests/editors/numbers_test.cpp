// Numbers, busy timer, audio and ring: the rules of each value and the editors on the
// window model, an edit and its scroll bar kept in step.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor_test_support.h"
#include "editors/editor_rules.h"

namespace {

// ---- Rules. ----

TEST(BusyTimerPosition, ClampsToTheBarAndItsStepsOfFive) {
  // The value is limited to 25 to 1280 and rounded down to a multiple of five: 29 gives 25 and
  // 1279 gives 1275. Leading blanks, a plus sign and trailing letters are tolerated, and a text
  // without a number ends at the lower limit.
  const struct {
    const char* text;
    int position;
  } cases[] = {
      {"10", 25},     {"0", 25},     {"-40", 25},   {"abc", 25},  {"25", 25},
      {"100", 100},   {"1280", 1280}, {"2000", 1280}, {" 300x", 300}, {"+45", 45},
      {"27", 25},     {"29", 25},    {"31", 30},    {"1279", 1275},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor_rules::BusyTimerPosition(c.text), c.position) << c.text;
  }
}

struct AudioRuleCase {
  const char* text;
  std::optional<long> position;  // none: the edit is emptied
};

TEST(AudioRules, LoudspeakerVolumeByCharacterComparison) {
  // 15 lies between 1 and 8 when compared character by character, so it is accepted and then
  // capped at position 7. 80 sorts behind 8 because it is longer, so it is refused.
  const AudioRuleCase cases[] = {{"1", 0}, {"2", 1},  {"7", 6},  {"8", 7},      {"15", 7},
                                 {"9", {}}, {"0", {}}, {"", {}}, {"80", {}},    {"a", {}}};
  for (const AudioRuleCase& c : cases) {
    const std::optional<int> got = editor_rules::LsVolPosition(c.text);
    // The int result is widened inside the optional, so an absent value stays absent and is not
    // turned into 0.
    EXPECT_EQ(got ? std::optional<long>(*got) : std::nullopt, c.position) << c.text;
  }
}

TEST(AudioRules, SignalVolume) {
  // 12 is refused although it sorts between 1 and 2, so this rule is stricter than the character
  // range used for the loudspeaker.
  const AudioRuleCase cases[] = {{"1", 0}, {"2", 1}, {"0", {}}, {"3", {}}, {"", {}}, {"12", {}}};
  for (const AudioRuleCase& c : cases) {
    const std::optional<int> got = editor_rules::SigVolPosition(c.text);
    EXPECT_EQ(got ? std::optional<long>(*got) : std::nullopt, c.position) << c.text;
  }
}

TEST(AudioRules, BeepVolume) {
  // 10 passes because it sorts between 0 and 3, and its full value is kept; the single digit 4
  // sorts behind 3 and is refused.
  const AudioRuleCase cases[] = {{"0", 0}, {"3", 3}, {"2", 2}, {"10", 10}, {"4", {}}, {"", {}}};
  for (const AudioRuleCase& c : cases) {
    EXPECT_EQ(editor_rules::BeepPosition(c.text), c.position) << c.text;
  }
}

TEST(AudioRules, SpeakerLevel) {
  // 10 sorts between 1 and 7 and is capped at 7, while 8 is refused, though it is the smaller
  // number.
  const AudioRuleCase cases[] = {{"1", 1}, {"6", 6}, {"7", 7}, {"10", 7}, {"0", {}}, {"8", {}},
                                 {"", {}}};
  for (const AudioRuleCase& c : cases) {
    const std::optional<int> got = editor_rules::NiveauPosition(c.text);
    EXPECT_EQ(got ? std::optional<long>(*got) : std::nullopt, c.position) << c.text;
  }
}

TEST(AudioRules, MicrophoneGainHalvesAndKeepsFourBits) {
  // The number is halved and the low four bits are kept: 32 gives 16 and so 0, 34 gives 17 and so
  // 1, and -2 gives -1, whose low bits are 15. An odd number loses its half, so 15 and 14 share
  // position 7.
  const struct {
    const char* text;
    int position;
  } cases[] = {{"15", 7}, {"14", 7}, {"32", 0}, {"30", 15}, {"0", 0}, {" 6", 3}, {"x", 0},
               {"34", 1}, {"-2", 15}};
  for (const auto& c : cases) EXPECT_EQ(editor_rules::MicPosition(c.text), c.position) << c.text;
}

TEST(AudioRules, TextsOfThePositions) {
  // These are the ways back from bar to text. The loudspeaker shows position + 1 up to 8, the
  // microphone doubles, and the speaker level shows 7 for 0 as well as for positions past 7. The
  // signal volume shows 2 for position 1 and 1 for the other positions listed.
  const struct {
    int position;
    const char* ls;
    const char* sig;
    const char* beep;
    const char* mic;
    const char* niveau;
  } cases[] = {{0, "1", "1", "0", "0", "7"},  {1, "2", "2", "1", "2", "1"},
               {3, "4", "1", "3", "6", "3"},  {6, "7", "1", "6", "12", "6"},
               {7, "8", "1", "7", "14", "7"}, {15, "8", "1", "15", "30", "7"}};
  for (const auto& c : cases) {
    EXPECT_EQ(editor_rules::LsVolText(c.position), c.ls) << c.position;
    EXPECT_EQ(editor_rules::SigVolText(c.position), c.sig) << c.position;
    EXPECT_EQ(editor_rules::BeepText(c.position), c.beep) << c.position;
    EXPECT_EQ(editor_rules::MicText(c.position), c.mic) << c.position;
    EXPECT_EQ(editor_rules::NiveauText(c.position), c.niveau) << c.position;
  }
}

TEST(CharacterRange, ComparesCharacterByCharacter) {
  EXPECT_TRUE(editor_rules::InCharacterRange("15", "1", "8"));
  EXPECT_TRUE(editor_rules::InCharacterRange("8", "1", "8"));
  // The common first character is equal, so the longer text counts as greater.
  EXPECT_FALSE(editor_rules::InCharacterRange("80", "1", "8"));
  EXPECT_FALSE(editor_rules::InCharacterRange("", "1", "8"));
  EXPECT_FALSE(editor_rules::InCharacterRange("09", "1", "8"));
}

// ---- The editors on the window model. ----

class Numbers : public EditorWindowTest {
protected:
  // Disables the buttons, so that one found enabled afterwards was marked by the step under test
  // and not by the setup.
  void Unmark(std::initializer_list<TButton*> buttons) {
    for (TButton* button : buttons) button->SetEnabled(false);
  }
};

TEST_F(Numbers, PinNeedsFourDigitsWhileConnected) {
  Connect();
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetConfiguration_1));
  for (char32_t key : std::u32string(U"123")) ASSERT_TRUE(form_->EditPin->UserTypeChar(key));
  // Three digits already offer the read; the write waits for the fourth.
  EXPECT_FALSE(form_->ButtonPin_W->Enabled());
  EXPECT_TRUE(form_->ButtonPin_R->Enabled());
  ASSERT_TRUE(form_->EditPin->UserTypeChar(U'4'));
  EXPECT_TRUE(form_->ButtonPin_W->Enabled());
}

struct PairCase {
  const char* title;
  TEdit* TFormMain::*edit;
  TScrollBar* TFormMain::*bar;
  // Must differ from the bar's initial position, as both tests assert, and be a value the bar can
  // hold.
  int position;      // the bar moved here by program ...
  const char* text;  // ... shows this in the edit
};

std::ostream& operator<<(std::ostream& out, const PairCase& c) { return out << c.title; }

class Pair : public Numbers, public ::testing::WithParamInterface<PairCase> {};

TEST_P(Pair, TheBarShowsItsPositionInTheEditAndMarks) {
  const PairCase& c = GetParam();
  TEdit* edit = (*form_).*(c.edit);
  TScrollBar* bar = (*form_).*(c.bar);
  // Both pairs are cleared because the cases are split between them: the busy timer marks the busy
  // number pair, the audio bars share the loudspeaker pair.
  Unmark({form_->ButtonLsVol_R, form_->ButtonLsVol_W, form_->ButtonBusyNo_R,
          form_->ButtonBusyNo_W});
  // Without a real move there would be no change to react to, and the test would prove nothing.
  ASSERT_NE(bar->Position(), c.position);
  bar->SetPosition(c.position);
  ASSERT_EQ(bar->Position(), c.position);
  // No Connect() here: a moved bar marks its pair without the start button being down.
  EXPECT_EQ(edit->Text(), c.text);
  const bool busy = bar == form_->ScrollBarBusyTimer;
  EXPECT_TRUE((busy ? form_->ButtonBusyNo_W : form_->ButtonLsVol_W)->Enabled());
  EXPECT_TRUE((busy ? form_->ButtonBusyNo_R : form_->ButtonLsVol_R)->Enabled());
}

TEST_P(Pair, TheEditMovesTheBar) {
  const PairCase& c = GetParam();
  TEdit* edit = (*form_).*(c.edit);
  TScrollBar* bar = (*form_).*(c.bar);
  ASSERT_NE(bar->Position(), c.position);
  edit->SetText(c.text);
  EXPECT_EQ(bar->Position(), c.position);
  // The edit moves the bar and the bar writes its text back. The table's texts are exactly what
  // their positions produce, such as 18 for position 9, so the exchange must leave them unchanged.
  EXPECT_EQ(edit->Text(), c.text) << "settled after one exchange";
}

// Each text has to match its position in both directions, since one test goes from bar to edit and
// the other from edit to bar.
const PairCase kPairCases[] = {
    {"lsvol", &TFormMain::EditLsVol, &TFormMain::ScrollBarLSVol, 4, "5"},
    {"lsvol_top", &TFormMain::EditLsVol, &TFormMain::ScrollBarLSVol, 7, "8"},
    {"sigvol", &TFormMain::EditSigVol, &TFormMain::ScrollBarSigVol, 1, "2"},
    {"beep", &TFormMain::EditBeep, &TFormMain::ScrollBarBeep, 3, "3"},
    {"mic", &TFormMain::EditMic, &TFormMain::ScrollBarMic, 9, "18"},
    {"niveau", &TFormMain::EditNiveau, &TFormMain::ScrollBarNiveau, 4, "4"},
    {"niveau_top", &TFormMain::EditNiveau, &TFormMain::ScrollBarNiveau, 7, "7"},
    {"busy_timer", &TFormMain::EditBusyTimer, &TFormMain::ScrollBarBusyTimer, 640, "640"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Pair, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.title); });

struct EditCase {
  const char* title;
  TEdit* TFormMain::*edit;
  TScrollBar* TFormMain::*bar;
  // For a refused text this is also the expected position afterwards, so it should differ from
  // what a wrongly accepted text would give.
  int start;         // the bar's position before
  const char* text;  // set into the edit
  int position;      // the bar's position after
  const char* shown; // the edit's text after
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.title; }

class AudioEdit : public Numbers, public ::testing::WithParamInterface<EditCase> {};

TEST_P(AudioEdit, ValidatesAndMirrors) {
  const EditCase& c = GetParam();
  TEdit* edit = (*form_).*(c.edit);
  TScrollBar* bar = (*form_).*(c.bar);
  bar->SetPosition(c.start);
  ASSERT_EQ(bar->Position(), c.start);
  // Comes after the start position, because moving the bar marks the pair as well.
  Unmark({form_->ButtonLsVol_R, form_->ButtonLsVol_W});
  edit->SetText(c.text);
  EXPECT_EQ(bar->Position(), c.position);
  EXPECT_EQ(edit->Text(), c.shown);
  // The pair is marked even when the text was refused and the edit emptied.
  EXPECT_TRUE(form_->ButtonLsVol_W->Enabled());
  EXPECT_TRUE(form_->ButtonLsVol_R->Enabled());
}

// An accepted text is replaced by what the bar's position stands for: 15 in the loudspeaker edit
// moves the bar to 7, which shows 8, and 15 in the microphone edit is halved to 7, which shows 14.
// A refused text leaves the bar where it was and empties the edit.
const EditCase kAudioEditCases[] = {
    {"lsvol_9_emptied", &TFormMain::EditLsVol, &TFormMain::ScrollBarLSVol, 3, "9", 3, ""},
    {"lsvol_8", &TFormMain::EditLsVol, &TFormMain::ScrollBarLSVol, 0, "8", 7, "8"},
    {"lsvol_15_from_file", &TFormMain::EditLsVol, &TFormMain::ScrollBarLSVol, 0, "15", 7, "8"},
    {"sigvol_0_emptied", &TFormMain::EditSigVol, &TFormMain::ScrollBarSigVol, 1, "0", 1, ""},
    {"sigvol_2", &TFormMain::EditSigVol, &TFormMain::ScrollBarSigVol, 0, "2", 1, "2"},
    {"beep_5_emptied", &TFormMain::EditBeep, &TFormMain::ScrollBarBeep, 2, "5", 2, ""},
    {"beep_1", &TFormMain::EditBeep, &TFormMain::ScrollBarBeep, 3, "1", 1, "1"},
    {"mic_15", &TFormMain::EditMic, &TFormMain::ScrollBarMic, 0, "15", 7, "14"},
    {"mic_32", &TFormMain::EditMic, &TFormMain::ScrollBarMic, 5, "32", 0, "0"},
    {"mic_read_with_blank", &TFormMain::EditMic, &TFormMain::ScrollBarMic, 0, " 6", 3, "6"},
    {"niveau_9_emptied", &TFormMain::EditNiveau, &TFormMain::ScrollBarNiveau, 4, "9", 4, ""},
    {"niveau_3", &TFormMain::EditNiveau, &TFormMain::ScrollBarNiveau, 7, "3", 3, "3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AudioEdit, ::testing::ValuesIn(kAudioEditCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Numbers, AValidAudioTextWhitensTheEdit) {
  // Red is set by hand, so the white afterwards can only come from the change that follows.
  form_->EditLsVol->SetColor(clRed);
  form_->EditLsVol->SetText("3");
  EXPECT_EQ(form_->EditLsVol->Color(), clWhite);
}

TEST_F(Numbers, BusyTimerClampsAndShowsWhatTheBarHolds) {
  Connect();
  // Starts well away from both limits, so each limit is reached by a visible move.
  form_->ScrollBarBusyTimer->SetPosition(500);
  form_->EditBusyTimer->SetText("10");
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 25);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "25");
  form_->EditBusyTimer->SetText("2000");
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 1280);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "1280");
  // A value between the steps shows the step the handset is given.
  form_->EditBusyTimer->SetText("333");
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 330);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "330");
}

TEST_F(Numbers, EmptyBusyTimerLeavesTheBarAlone) {
  form_->ScrollBarBusyTimer->SetPosition(500);
  Unmark({form_->ButtonBusyNo_R, form_->ButtonBusyNo_W});
  form_->EditBusyTimer->SetText("");
  // An empty text is not treated as a number below the minimum; otherwise the bar would jump to
  // 25.
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 500);
  EXPECT_FALSE(form_->ButtonBusyNo_W->Enabled());
}

TEST_F(Numbers, ConfirmationMarksTheBusyGroupAndSwitchesThePersonalAlarmOff) {
  form_->CheckBoxPersonalAlarmKV->SetChecked(true);
  // Done after the personal alarm box is set, so that the marks checked below belong to the
  // confirmation box.
  Unmark({form_->ButtonBusyNo_R, form_->ButtonBusyNo_W});
  form_->CheckBoxConfirmation->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Checked());
  EXPECT_TRUE(form_->ButtonBusyNo_W->Enabled());
  EXPECT_TRUE(form_->ButtonBusyNo_R->Enabled());
  // Switching it off leaves the personal alarm as it is.
  form_->CheckBoxPersonalAlarmKV->SetChecked(true);
  // The personal alarm was checked again while the confirmation was on, so this tells switching
  // off apart from switching on.
  form_->CheckBoxConfirmation->SetChecked(false);
  EXPECT_TRUE(form_->CheckBoxPersonalAlarmKV->Checked());
}

TEST_F(Numbers, AlarmNumberBoxMarksThePairOfItsLayout) {
  form_->CheckBoxAlarmNr->SetChecked(true);
  EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled());
  EXPECT_TRUE(form_->ButtonAlarmNr_R->Enabled());
  EXPECT_FALSE(form_->ButtonBusyNoVyx_W->Enabled());

  // A second window in the other layout, where the Vyx box marks the busy number pair of that
  // layout and leaves the alarm number pair alone.
  auto vyx = apptest::MakeForm({}, &dialogs_);
  vyx->CheckBoxAlarmNrVyx->SetChecked(true);
  EXPECT_TRUE(vyx->ButtonBusyNoVyx_W->Enabled());
  EXPECT_TRUE(vyx->ButtonBusyNoVyx_R->Enabled());
  EXPECT_FALSE(vyx->ButtonAlarmNr_W->Enabled());
}

TEST_F(Numbers, RingTypeAndGroupRingMarkTheRingPair) {
  Unmark({form_->ButtonGroupRing_R, form_->ButtonGroupRing_W});
  form_->CheckBoxGroupRing->SetChecked(true);
  EXPECT_TRUE(form_->ButtonGroupRing_W->Enabled());
  EXPECT_TRUE(form_->ButtonGroupRing_R->Enabled());

  // The group ring has just marked the pair, so it is cleared again before the ring type is tried.
  Unmark({form_->ButtonGroupRing_R, form_->ButtonGroupRing_W});
  form_->ComboBoxRingType->SetEnabled(true);
  form_->PageControlMain->SetActivePage(form_->TabSheetConfiguration_1);
  ASSERT_GT(form_->ComboBoxRingType->ItemCount(), 1);
  // Picks an entry other than the selected one, since choosing the same entry would be no change:
  // 2 if 1 is selected, otherwise 1.
  const int other = form_->ComboBoxRingType->ItemIndex() == 1 ? 2 : 1;
  ASSERT_TRUE(form_->ComboBoxRingType->UserSelect(other));
  EXPECT_TRUE(form_->ButtonGroupRing_W->Enabled());
  EXPECT_TRUE(form_->ButtonGroupRing_R->Enabled());
}

TEST_F(Numbers, PcNumberMarksEvenWhenEmptied) {
  Connect();
  form_->EditPCNummer->SetText("0301");
  // Only the write is cleared, because 0301 has marked it and the emptying has to mark it anew.
  Unmark({form_->ButtonPCNr_W});
  form_->EditPCNummer->SetText("");
  EXPECT_TRUE(form_->ButtonPCNr_W->Enabled());
  EXPECT_TRUE(form_->ButtonPCNr_R->Enabled());
}

TEST_F(Numbers, PhraseThatIsNoNumberShowsTheErrorAndIsNotWritten) {
  Connect();
  form_->EditPhrase->SetText("12");
  // Guarantees that the mark exists first, so the final check shows the invalid text taking it
  // back and not merely failing to set it.
  ASSERT_TRUE(form_->ButtonPhrase_W->Enabled());
  form_->EditPhrase->SetText("1x");
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "'1x' is not a valid integer value");
  EXPECT_FALSE(form_->ButtonPhrase_W->Enabled()) << "the text is no phrase to write";
}

}  // namespace
