// The option, sensor and off-hook editors: their rules as tables, and the cascades
// through the controls on the window model.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>

#include "editor_test_support.h"
#include "editors/editor_limits.h"
#include "editors/editor_rules.h"
#include "editors/option_word.h"

namespace {

// ---- The options word ----

// The bare controls, with no handler wired: the word's table alone.
struct BareControls {
  BareControls() { BuildMainControls(form, controls); }
  TForm form;
  TMainControls controls;
};

// Bit 4 is set even with every box clear, so the empty word reads 0x0010 and each expected value
// builds on it. Quick alarm, for example, is bit 10 and gives 0x0410. The nine boxes together
// cover bits 1, 2, 7, 8, 9, 10, 12, 14 and 15, which with bit 4 make 0xD796.
TEST(OptionsWord, AllClearAndAllCheckedAndEachBoxItsOwnBit) {
  BareControls bare;
  TMainControls& c = bare.controls;
  EXPECT_EQ(OptionsWordOf(c), 0x0010);
  const std::pair<TCheckBox*, unsigned> boxes[] = {
      {c.CheckBoxDECTinChargeMorvan, 1}, {c.CheckBoxHospitalKavoSoS, 2},
      {c.CheckBoxBatLowKavoSoS, 7},      {c.CheckBoxIndToneOffMorvan, 8},
      {c.CheckBoxPersonalAlarmKV, 9},    {c.CheckBoxQuickAlarm, 10},
      {c.CheckBoxIcCMicOffMorvan, 12},   {c.CheckBoxSilentAlarmKavoSoS, 14},
      {c.CheckBoxMicDelay, 15},
  };
  for (const auto& [box, bit] : boxes) {
    SCOPED_TRACE(box->Name());
    box->SetChecked(true);
    EXPECT_EQ(OptionsWordOf(c), 0x0010u | (1u << bit));
    // The box is cleared again before the next one is tried, otherwise its bit would stay in the
    // word and the next comparison would see two bits.
    box->SetChecked(false);
  }
  for (const auto& [box, bit] : boxes) box->SetChecked(true);
  EXPECT_EQ(OptionsWordOf(c), 0xD796);
  // The look-alike boxes of the other pages are no part of the word.
  c.CheckBoxHospital->SetChecked(true);
  // These two have counterparts among the nine with nearly the same names, so wiring the wrong one
  // into the table would show up here as a changed word.
  c.CheckBoxDECTinCharge->SetChecked(true);
  EXPECT_EQ(OptionsWordOf(c), 0xD796);
}

// Writing and reading are not exact inverses. Bits 0, 3, 5, 6, 11 and 13 belong to no box and are
// lost on the way in, so 0xFFFF comes back as 0xD796, while bit 4 is added on the way out whether
// or not it was given.
TEST(OptionsWord, SettingTheBoxesIgnoresBitFourAndTheUnnamedBits) {
  BareControls bare;
  TMainControls& c = bare.controls;
  SetOptionBoxes(c, 0xFFFF);
  EXPECT_EQ(OptionsWordOf(c), 0xD796);
  SetOptionBoxes(c, 0x0000);
  EXPECT_EQ(OptionsWordOf(c), 0x0010);
  SetOptionBoxes(c, 0x2879);  // bit 4 and the bits no box has
  EXPECT_EQ(OptionsWordOf(c), 0x0010);
  // Bits 15 and 2 check the mic delay and hospital boxes. Reading back gives 0x8014 and not
  // 0x8004, because bit 4 joins the word again.
  SetOptionBoxes(c, 0x8004);
  EXPECT_TRUE(c.CheckBoxHospitalKavoSoS->Checked());
  EXPECT_TRUE(c.CheckBoxMicDelay->Checked());
  EXPECT_EQ(OptionsWordOf(c), 0x8014);
}

// ---- Rules ----

struct TimeCase {
  const char* text;
  // An empty optional means that the text holds no time at all, which is different from a time of
  // 0. The empty string is the one case in the table that gives it.
  std::optional<int> shock;
  std::optional<int> horizontal;
  std::optional<int> preAlarm;
};

// The same text is read three ways. The shock time is kept within 20 to 254 and made even, the
// horizontal time within 20 to 85, and the pre-alarm time is capped at 254 with no lower limit.
// Leading blanks are skipped and reading stops at the first character that is no digit, so "  62x"
// is 62 and "abc" counts as 0, which the first two rules raise to 20.
TEST(SensorRules, TimesAreReadLenientlyAndKeptInRange) {
  const TimeCase cases[] = {
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"300", 254, 85, 254},
      {"255", 254, 85, 254},
      {"254", 254, 85, 254},
      {"5", 20, 20, 5},
      {"0", 20, 20, 0},
      {"-7", 20, 20, -7},  // the pre-alarm bar keeps a negative value at 0
      {"40", 40, 40, 40},
      {"41", 40, 41, 41},  // the shock time is stored halved: only even seconds exist
      {"  62x", 62, 62, 62},
      {"abc", 20, 20, 0},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(editor_rules::ShockSeconds(c.text), c.shock);
    EXPECT_EQ(editor_rules::HorizontalSeconds(c.text), c.horizontal);
    EXPECT_EQ(editor_rules::PreAlarmSeconds(c.text), c.preAlarm);
  }
}

// The rule returns text only when the edit has to be changed. 255 is the last value left alone and
// 256 the first one replaced. An empty edit also stays as it is, so the user can clear it before
// typing.
TEST(SensorRules, OnHookAboveAByteBecomes255) {
  const struct {
    const char* text;
    std::optional<std::string> replacement;
  } cases[] = {{"", std::nullopt},   {"0", std::nullopt},    {"255", std::nullopt},
               {"256", "255"},       {"999", "255"},         {"12", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(editor_rules::OnHookReplacement(c.text), c.replacement);
  }
}

// ---- Window model ----

class Options : public EditorWindowTest {
protected:
  // An enabled read or write button is the mark that a group has changed. Setup steps run handlers
  // too and may leave marks, so the tests call this just before the step they examine. A button
  // found enabled afterwards was then enabled by that step.
  void Unmark() {
    for (TButton* b : {form_->ButtonOptionsMorvan_R, form_->ButtonOptionsMorvan_W,
                       form_->ButtonOptions_R, form_->ButtonOptions_W,
                       form_->ButtonShocksMorvan_R, form_->ButtonShocksMorvan_W,
                       form_->ButtonOffHook_R, form_->ButtonOffHook_W}) {
      b->SetEnabled(false);
    }
  }
  // This needs both buttons, so a false result says only that at least one of them is disabled.
  // The same holds for the two helpers below.
  bool MorvanMarked() const {
    return form_->ButtonOptionsMorvan_R->Enabled() && form_->ButtonOptionsMorvan_W->Enabled();
  }
  bool OptionsMarked() const {
    return form_->ButtonOptions_R->Enabled() && form_->ButtonOptions_W->Enabled();
  }
  bool ShocksMarked() const {
    return form_->ButtonShocksMorvan_R->Enabled() && form_->ButtonShocksMorvan_W->Enabled();
  }
};

struct MarkCase {
  const char* title;
  // A pointer to member names the control without needing a window. The table is built once at
  // file scope, while the form it is applied to belongs to the running test.
  TCheckBox* TFormMain::*box;
  bool morvan;  // marks the Morvan options, else the configuration-2 options
};

// GoogleTest uses this to print a parameter in its messages. Without it a failing case would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const MarkCase& c) { return out << c.title; }

class OptionMark : public Options, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(OptionMark, EachBoxMarksItsButtonsBothWays) {
  const MarkCase& c = GetParam();
  TCheckBox* box = (*form_).*(c.box);
  box->SetEnabled(true);
  for (bool checked : {true, false}) {
    // Clearing the marks inside the loop keeps the one left by checking the box from satisfying
    // the expectation for unchecking it.
    Unmark();
    box->SetChecked(checked);
    EXPECT_EQ(MorvanMarked(), c.morvan) << checked;
    EXPECT_EQ(form_->ButtonOptions_W->Enabled(), !c.morvan) << checked;
    EXPECT_FALSE(ShocksMarked());
  }
}

// Both boxes of a pair, such as DECTinCharge and DECTinChargeMorvan, mark the same Morvan buttons.
// The hospital, personal alarm, quick alarm and mic delay boxes are not listed, because their
// marks come with exclusions or conditions that have tests of their own below.
const MarkCase kMarkCases[] = {
    {"DECTinCharge", &TFormMain::CheckBoxDECTinCharge, true},
    {"DECTinChargeMorvan", &TFormMain::CheckBoxDECTinChargeMorvan, true},
    {"IndToneOff", &TFormMain::CheckBoxIndToneOff, true},
    {"IndToneOffMorvan", &TFormMain::CheckBoxIndToneOffMorvan, true},
    {"MicOff", &TFormMain::CheckBoxMicOff, true},
    {"MicOffMorvan", &TFormMain::CheckBoxMicOffMorvan, true},
    {"IcCMicOff", &TFormMain::CheckBoxIcCMicOff, true},
    {"IcCMicOffMorvan", &TFormMain::CheckBoxIcCMicOffMorvan, true},
    {"BatLow", &TFormMain::CheckBoxBatLow, true},
    {"BatLowKavoSoS", &TFormMain::CheckBoxBatLowKavoSoS, true},
    {"SilentAlarmKavoSoS", &TFormMain::CheckBoxSilentAlarmKavoSoS, true},
    {"Trembler", &TFormMain::CheckBoxTrembler, false},
    {"SpeechPhrase", &TFormMain::CheckBoxSpeechPhrase, false},
    {"VoiceOff", &TFormMain::CheckBoxVoiceOff, false},
    {"SpecLocReq", &TFormMain::CheckBoxSpecLocReq, false},
};

// The title becomes part of the test name, so it must be unique within the table and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OptionMark, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Checking the hospital box sets off two exclusions: the shock mode is unchecked, which also marks
// the shock buttons, and the personal alarm is both unchecked and disabled. Unchecking it only
// gives the personal alarm box back to the user. The earlier check is not restored.
TEST_F(Options, HospitalExcludesSensorsAndThePersonalAlarm) {
  form_->CheckBoxShocks1->SetChecked(true);
  form_->CheckBoxPersonalAlarmKV->SetChecked(true);
  Unmark();
  form_->CheckBoxHospitalKavoSoS->SetChecked(true);
  EXPECT_TRUE(form_->CheckBoxHospitalKavoSoS->Checked());
  EXPECT_FALSE(form_->CheckBoxShocks1->Checked());
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Checked());
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Enabled());
  EXPECT_TRUE(MorvanMarked());
  EXPECT_TRUE(ShocksMarked());
  form_->CheckBoxHospitalKavoSoS->SetChecked(false);
  EXPECT_TRUE(form_->CheckBoxPersonalAlarmKV->Enabled());
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Checked());
}

TEST_F(Options, TheStandardHospitalBoxLooksAtTheKavoSoSBox) {
  form_->CheckBoxAccelerometer->SetChecked(true);
  form_->CheckBoxHospital->SetChecked(true);  // KavoSoS box unchecked: the sensors stay
  EXPECT_TRUE(form_->CheckBoxAccelerometer->Checked());
  EXPECT_TRUE(MorvanMarked());
}

// Unlike shock mode 1 in the hospital test above, the horizontal sensor takes the hospital check
// down with it, so both boxes end unchecked. The personal alarm box has been disabled on the way
// and stays so, although no hospital box is checked at the end.
TEST_F(Options, HospitalWhileHorizontalEndsUncheckedWithThePersonalAlarmDisabled) {
  form_->CheckBoxHorizontal->SetChecked(true);
  form_->CheckBoxHospitalKavoSoS->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxHospitalKavoSoS->Checked());
  EXPECT_FALSE(form_->CheckBoxHorizontal->Checked());
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Enabled());
}

TEST_F(Options, PersonalAlarmExcludesQuickAlarmAndConfirmation) {
  form_->CheckBoxQuickAlarm->SetChecked(true);
  form_->CheckBoxConfirmation->SetChecked(true);
  Unmark();
  form_->CheckBoxPersonalAlarm->SetChecked(true);  // the standard box looks at the KV box
  EXPECT_TRUE(form_->CheckBoxQuickAlarm->Checked());
  form_->CheckBoxPersonalAlarmKV->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxQuickAlarm->Checked());
  EXPECT_FALSE(form_->CheckBoxConfirmation->Checked());
  // The marks were cleared before both personal alarm boxes were checked, so this shows that the
  // sequence marks the options, not which of the two boxes did it.
  EXPECT_TRUE(MorvanMarked());
}

// The enabled state of the phrase edit decides whether these two boxes mark by themselves. With
// the edit disabled, checking both leaves the write button alone. A mark can still arrive
// indirectly, through another box that the quick alarm unchecks.
TEST_F(Options, QuickAlarmAndMicDelayMarkOnlyWithThePhrase) {
  form_->EditPhrase->SetEnabled(false);
  Unmark();
  form_->CheckBoxQuickAlarm->SetChecked(true);
  form_->CheckBoxMicDelay->SetChecked(true);
  EXPECT_FALSE(form_->ButtonOptionsMorvan_W->Enabled());
  // With the personal alarm on, the quick alarm unchecks it and that box's rule marks.
  form_->CheckBoxQuickAlarm->SetChecked(false);
  form_->CheckBoxPersonalAlarmKV->SetChecked(true);
  Unmark();
  form_->CheckBoxQuickAlarm->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxPersonalAlarmKV->Checked());
  EXPECT_TRUE(MorvanMarked());

  form_->EditPhrase->SetEnabled(true);
  Unmark();
  // The mic delay box is still checked from the start of the test, so clearing it is a real
  // change, and this time the enabled phrase edit lets it mark.
  form_->CheckBoxMicDelay->SetChecked(false);
  EXPECT_TRUE(MorvanMarked());
}

TEST_F(Options, OneOfSmsAndCallAlwaysStaysChecked) {
  // SMS is checked first so that the call box can be cleared without the rule stepping in. From
  // then on each box is the last one checked when it is cleared, and the other one has to come on
  // in its place.
  form_->CheckBoxSMSonEvent->SetChecked(true);
  form_->CheckBoxCallOnEvent->SetChecked(false);
  form_->CheckBoxSMSonEvent->SetChecked(false);
  EXPECT_TRUE(form_->CheckBoxCallOnEvent->Checked());
  form_->CheckBoxCallOnEvent->SetChecked(false);
  EXPECT_TRUE(form_->CheckBoxSMSonEvent->Checked());
  EXPECT_TRUE(OptionsMarked());
  EXPECT_FALSE(MorvanMarked());
}

// The setup leaves only the call box checked, so both the beacon and SMS must be brought in by the
// location alarm itself. In the second half the beacon is cleared and checked again, and SMS has
// to be on afterwards without another click on the location alarm.
TEST_F(Options, LocationAlarmNeedsBeaconAndSms) {
  form_->CheckBoxSMSonEvent->SetChecked(true);
  form_->CheckBoxCallOnEvent->SetChecked(true);
  form_->CheckBoxSMSonEvent->SetChecked(false);
  form_->CheckBoxBeacon->SetChecked(false);
  form_->CheckBoxSpecLocAl->SetChecked(true);
  EXPECT_TRUE(form_->CheckBoxBeacon->Checked());
  EXPECT_TRUE(form_->CheckBoxSMSonEvent->Checked());
  form_->CheckBoxSMSonEvent->SetChecked(false);
  form_->CheckBoxBeacon->SetChecked(false);
  form_->CheckBoxBeacon->SetChecked(true);
  EXPECT_TRUE(form_->CheckBoxSMSonEvent->Checked());
}

TEST_F(Options, LocationRequestEnablesThePcNumber) {
  form_->CheckBoxSpecLocReq->SetChecked(true);
  EXPECT_TRUE(form_->GroupBoxPCNummer->Enabled());
  form_->CheckBoxSpecLocReq->SetChecked(false);
  EXPECT_FALSE(form_->GroupBoxPCNummer->Enabled());
}

TEST_F(Options, AShockModeOffersTheMinimumTime) {
  // The edit is emptied and both controls are disabled beforehand, so the 20, the bar's position
  // and the enabled state can only come from checking the mode.
  form_->EditShocksSecMorvan->SetText("");
  form_->EditShocksSecMorvan->SetEnabled(false);
  form_->ScrollBarShocksSecMorvan->SetEnabled(false);
  Unmark();
  form_->CheckBoxShocks2->SetChecked(true);
  EXPECT_EQ(form_->EditShocksSecMorvan->Text(), "20");
  EXPECT_EQ(form_->ScrollBarShocksSecMorvan->Position(), 20);
  EXPECT_TRUE(form_->EditShocksSecMorvan->Enabled());
  EXPECT_TRUE(form_->ScrollBarShocksSecMorvan->Enabled());
  EXPECT_TRUE(ShocksMarked());
  // Filling in the time runs the edit's own handler, and the mode that started the cascade must
  // still be checked when that is done.
  EXPECT_TRUE(form_->CheckBoxShocks2->Checked());
}

// Checking one mode while the other is on clears both and disables the time controls, so the first
// click only removes the old mode. The second click finds nothing left to exclude and stays.
TEST_F(Options, ShockModesExcludeEachOtherTheSurprisingWay) {
  form_->CheckBoxShocks2->SetChecked(true);
  form_->CheckBoxShocks1->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxShocks1->Checked());
  EXPECT_FALSE(form_->CheckBoxShocks2->Checked());
  EXPECT_FALSE(form_->EditShocksSecMorvan->Enabled());
  EXPECT_FALSE(form_->ScrollBarShocksSecMorvan->Enabled());
  form_->CheckBoxShocks1->SetChecked(true);  // the second click checks it
  EXPECT_TRUE(form_->CheckBoxShocks1->Checked());
  EXPECT_TRUE(form_->EditShocksSecMorvan->Enabled());
}

TEST_F(Options, ModeOneExcludesTheOtherSensorsAndTheyCancelIt) {
  // Unchecking the accelerometer runs its handler, which unchecks mode 1 again.
  form_->CheckBoxAccelerometer->SetChecked(true);
  form_->CheckBoxShocks1->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxShocks1->Checked());
  EXPECT_FALSE(form_->CheckBoxAccelerometer->Checked());
  form_->CheckBoxShocks1->SetChecked(true);
  EXPECT_TRUE(form_->CheckBoxShocks1->Checked());
  // Mode 2 lives beside the other sensors.
  form_->CheckBoxShocks1->SetChecked(false);
  form_->CheckBoxAccelerometer->SetChecked(true);
  form_->CheckBoxShocks2->SetChecked(true);
  EXPECT_TRUE(form_->CheckBoxAccelerometer->Checked());
  // Mode 2 is cleared first, because the two modes also cancel each other. What unchecks mode 1
  // below is then a sensor and not the clash between the modes.
  form_->CheckBoxShocks2->SetChecked(false);
  form_->CheckBoxHorizontal->SetChecked(true);
  form_->CheckBoxShocks1->SetChecked(true);
  EXPECT_FALSE(form_->CheckBoxShocks1->Checked());
  EXPECT_FALSE(form_->CheckBoxHorizontal->Checked());
}

TEST_F(Options, HorizontalOffersItsMinimumTimeAndUncheckingDisablesIt) {
  form_->EditHorizontalSec->SetText("");
  form_->CheckBoxHorizontal->SetChecked(true);
  EXPECT_EQ(form_->EditHorizontalSec->Text(), "20");
  EXPECT_EQ(form_->ScrollBarHorizontalSec->Position(), 20);
  EXPECT_TRUE(form_->EditHorizontalSec->Enabled());
  EXPECT_TRUE(form_->ScrollBarHorizontalSec->Enabled());
  form_->CheckBoxHorizontal->SetChecked(false);
  EXPECT_FALSE(form_->EditHorizontalSec->Enabled());
  EXPECT_FALSE(form_->ScrollBarHorizontalSec->Enabled());
}

// With no shock mode checked, moving the bar is taken as a wish for one, and mode 2 is chosen. The
// standard hospital box gives way here, although checking that same box leaves the sensors alone.
TEST_F(Options, MovingTheShockTimeWithoutAModeChoosesModeTwo) {
  form_->CheckBoxHospital->SetChecked(true);
  Unmark();
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetMORVAN));
  form_->ScrollBarShocksSecMorvan->SetEnabled(true);
  form_->ScrollBarShocksSecMorvan->SetPosition(100);
  EXPECT_EQ(form_->EditShocksSecMorvan->Text(), "100");
  EXPECT_TRUE(form_->CheckBoxShocks2->Checked());
  EXPECT_FALSE(form_->CheckBoxHospital->Checked());
  EXPECT_TRUE(ShocksMarked());
}

struct BarEditCase {
  const char* title;
  TEdit* TFormMain::*edit;
  TScrollBar* TFormMain::*bar;
  const char* typed;
  int position;
  const char* shown;  // the edit after the bar has moved
};

std::ostream& operator<<(std::ostream& out, const BarEditCase& c) { return out << c.title; }

class SensorTime : public Options, public ::testing::WithParamInterface<BarEditCase> {};

TEST_P(SensorTime, TypedTimeMovesTheBarAndTheBarShowsInTheEdit) {
  const BarEditCase& c = GetParam();
  TEdit* edit = (*form_).*(c.edit);
  TScrollBar* bar = (*form_).*(c.bar);
  // The bar must start at a position that no case expects, so that every typed time really moves
  // it. 60 fits the shock and the horizontal range, where 100 would lie above the horizontal limit
  // of 85. The bar that starts at 0 belongs to the pre-alarm and gets 100.
  bar->SetPosition(bar->Min() == 0 ? 100 : 60);
  Unmark();
  edit->SetText(c.typed);
  EXPECT_EQ(bar->Position(), c.position);
  EXPECT_EQ(edit->Text(), c.shown);
  EXPECT_TRUE(ShocksMarked());
  // The other way round: the bar's position shows in the edit.
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetMORVAN));
  bar->SetEnabled(true);
  // An offset of 4 keeps an even position even, so the halving of the shock time does not alter
  // it, and it differs from where any case has left the bar.
  bar->SetPosition(bar->Min() + 4);
  EXPECT_EQ(edit->Text(), std::to_string(bar->Min() + 4));
}

// Typed text goes through the rule to the bar and back into the edit, so 121 becomes 120 in both
// places. For "-5" the rule passes the negative value on and it is the bar that stops at 0, which
// the edit then shows.
const BarEditCase kSensorTimeCases[] = {
    {"shock_300", &TFormMain::EditShocksSecMorvan, &TFormMain::ScrollBarShocksSecMorvan, "300", 254, "254"},
    {"shock_5", &TFormMain::EditShocksSecMorvan, &TFormMain::ScrollBarShocksSecMorvan, "5", 20, "20"},
    {"shock_odd", &TFormMain::EditShocksSecMorvan, &TFormMain::ScrollBarShocksSecMorvan, "121", 120, "120"},
    {"horizontal_99", &TFormMain::EditHorizontalSec, &TFormMain::ScrollBarHorizontalSec, "99", 85, "85"},
    {"horizontal_30", &TFormMain::EditHorizontalSec, &TFormMain::ScrollBarHorizontalSec, "30", 30, "30"},
    {"prealarm_255", &TFormMain::EditPreAlarm, &TFormMain::ScrollBarPreAlarm, "255", 254, "254"},
    {"prealarm_minus", &TFormMain::EditPreAlarm, &TFormMain::ScrollBarPreAlarm, "-5", 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SensorTime, ::testing::ValuesIn(kSensorTimeCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Options, TheShockEditOfPageTwoActsOnTheMorvanPair) {
  // 44 differs from the 200 and the 88 used below, so a handler that read the standard controls
  // would be noticed at once.
  form_->EditShocksSecMorvan->SetText("44");
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetConfiguration_2));
  form_->ScrollShocksSec->SetEnabled(true);
  form_->ScrollShocksSec->SetPosition(200);
  // The standard bar runs the Morvan handler, which mirrors the Morvan bar only.
  EXPECT_EQ(form_->EditShocksSecMorvan->Text(), "44");
  EXPECT_EQ(form_->ScrollBarShocksSecMorvan->Position(), 44);
  // The standard edit runs the Morvan handler too, which reads the Morvan edit.
  form_->EditShocksSec->SetText("88");
  EXPECT_EQ(form_->ScrollBarShocksSecMorvan->Position(), 44);
}

// An empty edit yields no time, so the bar keeps its last position instead of dropping to the
// minimum. This lets a user clear the edit and type a new number.
TEST_F(Options, EmptyTimesMoveNothing) {
  form_->EditPreAlarm->SetText("30");
  form_->EditPreAlarm->SetText("");
  EXPECT_EQ(form_->ScrollBarPreAlarm->Position(), 30);
  form_->EditHorizontalSec->SetText("40");
  form_->EditHorizontalSec->SetText("");
  EXPECT_EQ(form_->ScrollBarHorizontalSec->Position(), 40);
}

TEST_F(Options, OffHook) {
  Unmark();
  // The rule replaces 999 by 255, and 255 needs no replacement itself, so putting it into the edit
  // does not start another correction.
  form_->EditOnHook->SetText("999");
  EXPECT_EQ(form_->EditOnHook->Text(), "255");
  EXPECT_TRUE(form_->ButtonOffHook_W->Enabled());
  EXPECT_TRUE(form_->ButtonOffHook_R->Enabled());
  form_->EditOnHook->SetText("17");
  EXPECT_EQ(form_->EditOnHook->Text(), "17");
  for (TRadioButton* radio : {form_->RadioButtonOffHook_0, form_->RadioButtonOffHook_1,
                              form_->RadioButtonOffHook_2, form_->RadioButtonOffHook_3}) {
    SCOPED_TRACE(radio->Name());
    Unmark();
    // Unchecking first makes the next line a real change, even for the button that happens to be
    // checked already.
    radio->SetChecked(false);
    radio->SetChecked(true);
    EXPECT_TRUE(form_->ButtonOffHook_W->Enabled());
    EXPECT_TRUE(form_->ButtonOffHook_R->Enabled());
  }
}

}  // namespace
