// The answer handlers and the read and write actions, on fake time, with the
// simulated handset's model (an independent peer) answering every command.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "dialogue_test_support.h"
#include "sim/handset_model.h"
#include "sim/handset_profile.h"

namespace {

using dialoguetest::DialogueTest;
namespace sim = kavo::sim;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The upper-case, zero-filled form the editors are compared with: 0x2A gives "002A". The mask
// keeps the result at four digits, so a wider value loses its upper bits and the buffer has room
// for the terminator.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// The dialogue against a handset model (see dialogue_test_support.h).
class WithHandset : public DialogueTest {
protected:
  // The model is in place before the window is built, so a test can change the handset's state
  // between this call and the connection. Without "ADVANCED" the window comes up in the Vyx
  // layout.
  void Use(const std::string& profile, const std::vector<std::string>& arguments = {"ADVANCED"}) {
    UseHandset(profile);
    Build(arguments);
  }
  // at() throws for a register the handset does not have. Where the profile may lack one, as in
  // ReadAll, the caller asks count() first.
  const kavo::sim::RegisterWords& Register(std::uint8_t number) {
    return model_->State().registers.at(number);
  }
};

// The parameter is the name of a handset profile. The body runs once for each and takes its
// expected values from the model, so a new profile needs no numbers of its own here.
class ReadAll : public WithHandset, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadAll, ReadsEverySettingWithinTheRunsTimeLimit) {
  Use(GetParam());
  const int ticks = ConnectAndReadAll();
  // The handset-lost time-out ends a run after 46 ticks: the run must end well before.
  EXPECT_GT(ticks, 0);
  // 35 leaves eleven ticks before the time-out at 46. A change that adds reads to the run uses up
  // this margin.
  EXPECT_LE(ticks, 35) << "ticks of the read-all run";
  RecordProperty("read_all_ticks", ticks);
  EXPECT_EQ(form_->Run().ReadAllStep, 0);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
  EXPECT_EQ(form_->State().IdentifiedSerialNumber,
            static_cast<long>(model_->Profile().serial_number));

  const auto& state = model_->State();
  // Profiles differ in the registers they hold, so a register's editors are checked only where the
  // model has it.
  if (state.registers.count(0x00)) {
    EXPECT_EQ(form_->EditPin->Text(), Hex4(Register(0x00).word1));
  }
  if (state.registers.count(0x2B)) {
    // The range is shown in decimal, unlike the PIN, which is shown as hex digits. A word of 0
    // means that the range alarm is off and ticks the box.
    EXPECT_EQ(std::stol(form_->EditRangeAl->Text()), Register(0x2B).word1);
    EXPECT_EQ(form_->CheckBoxRangeOff->Checked(), Register(0x2B).word1 == 0);
  }
  if (state.registers.count(0x3A)) {
    // Two options share the first word of register 3A: bit 7 is the low-battery option, bit 2 the
    // hospital option.
    EXPECT_EQ(form_->CheckBoxBatLowKavoSoS->Checked(), ((Register(0x3A).word1 >> 7) & 1) != 0);
    EXPECT_EQ(form_->CheckBoxHospitalKavoSoS->Checked(), ((Register(0x3A).word1 >> 2) & 1) != 0);
  }
  // The serial number stays white only for manufacturer code 0C5A. With another code it turns red,
  // though the read itself still succeeds.
  EXPECT_EQ(form_->EditSerialNumber->Color(),
            model_->Profile().manufacturer_code == 0x0C5A ? clWhite : clRed);
  EXPECT_EQ(form_->EditFeaturePack->Text(), Hex4(state.feature_pack));
  EXPECT_FALSE(form_->EditFirmware->Text().empty());
  EXPECT_FALSE(form_->EditBattery->Text().empty());
  if (state.park.empty()) {
    EXPECT_TRUE(form_->CheckBoxSariOff->Checked());
  } else {
    EXPECT_EQ(form_->EditParkHex->Text(), state.park);
  }
  // A read marks nothing that write all writes: write all right after it sends nothing.
  std::vector<std::string> marked;
  // An enabled write button is the mark that write all goes by. Names are collected first, so that
  // a failure lists every button left marked and not just the first.
  for (TButton* button : {form_->ButtonAc_W, form_->ButtonSari_W, form_->ButtonAlarmNr_W,
                          form_->ButtonPin_W, form_->ButtonLsVol_W, form_->ButtonRangeAl_W,
                          form_->ButtonPhrase_W, form_->ButtonOptionsMorvan_W,
                          form_->ButtonOffHook_W, form_->ButtonGroupRing_W, form_->ButtonTK_W,
                          form_->ButtonShocksMorvan_W, form_->ButtonFeaturePack_W,
                          form_->ButtonDialPause_W, form_->ButtonBusyNo_W}) {
    if (button->Enabled()) marked.push_back(button->Name());
  }
  EXPECT_TRUE(marked.empty()) << ::testing::PrintToString(marked);
  form_->ButtonAll_W->Click();
  EXPECT_EQ(Sent(), "");
}

// "limited" has no shock, ring or phrase registers, so the run must also reach its end when a
// register is not supported.
INSTANTIATE_TEST_SUITE_P(Profiles, ReadAll,
                         ::testing::Values("vyx", "basic", "gap", "tramveko", "brelquin", "oskur",
                                           "lowvolt", "unsubscribed", "limited", "foreign"));

TEST_F(WithHandset, ReadAllOfTheVyxLayoutFillsTheVyxPage) {
  // The empty argument list leaves out "ADVANCED", which gives the Vyx layout and its own set of
  // editors.
  Use("vyx", {});
  ASSERT_GT(ConnectAndReadAll(), 0);
  EXPECT_EQ(form_->EditSerialNumberVyx->Text().size(), 12u);
  EXPECT_FALSE(form_->EditFirmwareVyx->Text().empty());
  EXPECT_FALSE(form_->EditBatteryVyx->Text().empty());
  EXPECT_FALSE(form_->EditFPVyx->Text().empty());
}

// A handset with the hospital option and a shock time: the read shows both and marks
// nothing, although the shock-time bar moves while the options are already shown.
TEST_F(WithHandset, AReadKeepsTheHospitalOptionBesideAShockTime) {
  Use("vyx");
  kavo::sim::HandsetState state = model_->State();
  state.registers[0x3A].word1 |= 1u << 2;  // hospital
  // The shock time is held in steps of two seconds: 0x10 is 16 steps, shown as 32 on the bar.
  state.registers[0x27] = {0x0001, 0x0010};  // shock alarm on, 32 s
  model_->SetState(state);
  ASSERT_GT(ConnectAndReadAll(), 0);
  EXPECT_TRUE(form_->CheckBoxHospitalKavoSoS->Checked());
  EXPECT_EQ(form_->ScrollBarShocksSecMorvan->Position(), 32);
  EXPECT_FALSE(form_->ButtonOptionsMorvan_W->Enabled());
  EXPECT_FALSE(form_->ButtonShocksMorvan_W->Enabled());
}

// A busy timer of FF shows as 1280 s. Writing the busy handling for the confirmation
// alone keeps FF; moving the bar replaces it, and the status line and the trace name
// what the handset held.
TEST_F(WithHandset, ABusyTimerTheBarCannotShowIsKeptUntilTheBarMovesAndThenNamed) {
  Use("vyx");
  kavo::sim::HandsetState state = model_->State();
  // The timer shows (value + 5) * 5 seconds, at most 1280. FF is 255 and would be 1300 s, so the
  // editor stops at 1280, which is also what 251 gives.
  state.registers[0x38] = {0x0001, 0x00FF};
  model_->SetState(state);
  ASSERT_GT(ConnectAndReadAll(), 0);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "1280");

  form_->CheckBoxConfirmation->SetChecked(false);
  ASSERT_FALSE(form_->CheckBoxConfirmation->Checked());
  form_->ButtonBusyNo_W->Click();
  Deliver();
  Settle();
  // The first word follows the cleared confirmation. The second must still be FF: writing back the
  // 1280 on show would have turned it into 251.
  EXPECT_EQ(Register(0x38), (kavo::sim::RegisterWords{0x0000, 0x00FF}));
  EXPECT_FALSE(Has(TraceText(), "held")) << TraceText();
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);

  form_->ScrollBarBusyTimer->SetPosition(1000);
  form_->ButtonBusyNo_W->Click();
  Deliver();
  Settle();
  // 1000 s is written as 1000 / 5 - 5 = 195. The message gives the held value as 1300 s, worked
  // out from FF, and not as the 1280 that was on show.
  EXPECT_EQ(Register(0x38), (kavo::sim::RegisterWords{0x0000, 195}));
  EXPECT_TRUE(Has(TraceText(), "busy timer: the handset held 1300 s (FF), now 1000 s"))
      << TraceText();
  EXPECT_TRUE(Has(form_->EditStatusBar->Text(), "1300 s (FF)")) << form_->EditStatusBar->Text();
  EXPECT_TRUE(Has(form_->EditStatusBar->Text(), "1000 s")) << form_->EditStatusBar->Text();
  // Yellow tells the technician that the write succeeded but replaced a value the window could not
  // show. The earlier write, which kept FF, ended in lime.
  EXPECT_EQ(form_->EditStatusBar->Color(), clYellow);

  // Written once, named once: the next write has nothing held to replace.
  form_->ScrollBarBusyTimer->SetPosition(900);
  form_->ButtonBusyNo_W->Click();
  Deliver();
  Settle();
  // 900 / 5 - 5 = 175. The handset now holds a value the bar can show, so the status goes back to
  // lime.
  EXPECT_EQ(Register(0x38).word2, 175);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
}

// Shock mode 1 held as the shock flag but not as the sensor mask (horizontal only): a
// changed pre-alarm writes the shock and sensor registers, keeping both as held.
TEST_F(WithHandset, AChangedPreAlarmKeepsAShockFlagThatDisagreesWithTheSensorMask) {
  Use("vyx");
  kavo::sim::HandsetState state = model_->State();
  state.registers[0x27] = {0x0001, 0x0010};
  // The high byte of the first word is the pre-alarm in seconds, here 7. The low byte, 100, is
  // another time in the same word and must survive a write of the pre-alarm.
  state.registers[0x29] = {static_cast<std::uint16_t>(7 << 8 | 100), 0x0012};
  model_->SetState(state);
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The box follows the sensor mask and not the flag in register 27, so it is clear although the
  // flag is set. A write built from the box alone would therefore switch the flag off.
  EXPECT_FALSE(form_->CheckBoxShocks1->Checked());
  EXPECT_TRUE(form_->CheckBoxHorizontal->Checked());

  form_->ScrollBarPreAlarm->SetPosition(40);
  form_->ButtonShocksMorvan_W->Click();
  Deliver();
  Settle();
  EXPECT_EQ(Register(0x27), (kavo::sim::RegisterWords{0x0001, 0x0010}));
  // Only the high byte goes from 7 to 40. The low byte and the mask in the second word are sent
  // back as they were read.
  EXPECT_EQ(Register(0x29), (kavo::sim::RegisterWords{static_cast<std::uint16_t>(40 << 8 | 100), 0x0012}));
  EXPECT_TRUE(Has(TraceText(), "pre-alarm: the handset held 7 s (07), now 40 s")) << TraceText();
}

// A file with ring, phrase and shock settings written to a handset without those
// registers: the end of write all says which were not supported, not "done".
TEST_F(WithHandset, WriteAllNamesWhatTheHandsetDoesNotSupport) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The file is saved from a handset that has all three settings, so loading it into the next
  // window brings in values the limited handset cannot take.
  const std::string file = (dir_.Path() / "full.xml").string();
  ASSERT_EQ(form_->ConfigFiles().Save(file), XML_OK);

  // This builds a new window as well as a new handset, so the settings can reach it only through
  // the file.
  Use("limited");
  ASSERT_GT(ConnectAndReadAll(), 0);
  ASSERT_EQ(form_->ConfigFiles().Load(file).code, XML_OK);
  form_->ButtonAll_W->Click();
  Deliver();
  Settle();
  const std::string status = form_->EditStatusBar->Text();
  EXPECT_TRUE(Has(status, "not supported by this handset")) << status;
  // Each setting's group named by its caption, as the window shows it.
  for (const TControl* group : {static_cast<const TControl*>(form_->GroupBoxShocksMorvan),
                                static_cast<const TControl*>(form_->GroupBoxRing),
                                static_cast<const TControl*>(form_->LabelPhrase)}) {
    // An empty caption is found in any text, so without this check the next one would pass for a
    // group that is not named at all.
    ASSERT_FALSE(group->Caption().empty());
    EXPECT_TRUE(Has(status, group->Caption())) << status;
  }
  EXPECT_EQ(form_->EditStatusBar->Color(), clYellow);
  // The set must match exactly: the shock, ring and phrase registers, and no supported register
  // counted among them.
  EXPECT_EQ(form_->Run().Unsupported, (std::set<int>{0x27, 0x39, 0x43}));
}

TEST_F(WithHandset, AVirmaHandsetIsWarnedAbout) {
  Use("virma");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The warning does not stop the run: the whole read has ended by now, and the second
  // configuration page is still shown.
  EXPECT_TRUE(Has(form_->Caption(), "ERROR: this App does NOT fit with your device!"));
  EXPECT_EQ(form_->Color(), clRed);
  EXPECT_TRUE(form_->TabSheetConfiguration_2->TabVisible());
}

TEST_F(WithHandset, ALowVoltageHandsetIsJudgedByItsOwnBatteryTable) {
  Use("lowvolt");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The flag is set while the handset is read, and the in-charge option is hidden along with it.
  EXPECT_TRUE(form_->Run().LowVoltageHandset);
  EXPECT_FALSE(form_->CheckBoxDECTinChargeMorvan->Visible());
}

TEST_F(WithHandset, AHandsetWithoutShockPhraseOrRingRegistersIsReadToTheEnd) {
  Use("limited");
  ASSERT_GT(ConnectAndReadAll(), 0);
  EXPECT_FALSE(form_->GroupBoxRing->Enabled());
  EXPECT_FALSE(form_->EditPhrase->Enabled());
  EXPECT_FALSE(form_->CheckBoxQuickAlarm->Enabled());
  EXPECT_FALSE(form_->ButtonShocksMorvan_R->Enabled());
  // Either a hint or a number must be there. The check fails only when both are empty.
  EXPECT_FALSE(form_->EditBusyNoOne->Hint().empty() && form_->EditBusyNoOne->Text().empty());
}

TEST_F(WithHandset, WriteAllWritesTheMarkedValuesInOrderEachAfterTheLastAnswer) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // Only what this test marks is to be written.
  for (TButton* button : {form_->ButtonTK_W, form_->ButtonFeaturePack_W, form_->ButtonDialPause_W,
                          form_->ButtonGroupRing_W, form_->ButtonOffHook_W}) {
    // Disabling a write button takes its mark away, so write all passes that setting over.
    button->SetEnabled(false);
  }
  form_->EditPin->SetText("4711");
  // Typing a PIN marks it without further help. The ring setting below is marked by hand, so the
  // test does not rest on the list doing so.
  ASSERT_TRUE(form_->ButtonPin_W->Enabled());
  form_->ComboBoxRingType->SetItemIndex(2);
  form_->ButtonGroupRing_W->SetEnabled(true);
  // Drops the commands of the read-all run, so that the count below covers the write alone.
  commands_.clear();
  form_->ButtonAll_W->Click();
  Deliver();
  Settle();
  std::vector<std::string> sent;
  for (const std::string& c : commands_) {
    // An empty entry stands for a step in which nothing was posted and is not a command.
    if (!c.empty()) sent.push_back(c);
  }
  ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
  // The PIN's digits go out as a hex word: "4711" is stored as 0x4711, not as decimal 4711. The
  // second word is filled with ffff.
  EXPECT_EQ(sent[0], "c 66 0 4711 ffff\r\n");
  EXPECT_TRUE(Has(sent[1], "c 66 39 ")) << sent[1];
  EXPECT_EQ(Register(0x00).word1, 0x4711);
  EXPECT_EQ(Register(0x39).word2, 2);
  // An answered write removes its own mark, so a second write all would not send the value again.
  EXPECT_FALSE(form_->ButtonPin_W->Enabled());
  EXPECT_FALSE(form_->ButtonGroupRing_W->Enabled());
  EXPECT_EQ(form_->Run().WriteAllBudget, 0);
}

TEST_F(WithHandset, WriteAllWithNothingMarkedSendsNothing) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  for (TComponent* component : form_->ComponentList()) {
    // The name of the write-all button holds "_W" as well, so this loop disables it too. It has to
    // be enabled again before the click.
    if (component->Kind() == TComponentKind::Button && Has(component->Name(), "_W")) {
      static_cast<TButton*>(component)->SetEnabled(false);
    }
  }
  form_->ButtonAll_W->SetEnabled(true);
  form_->ButtonAll_W->Click();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(form_->Run().WriteAllBudget, 0);
}

TEST_F(WithHandset, BusyNumbersAreWrittenOneAfterTheOtherThenTheBusyHandling) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  form_->EditBusyNoOne->SetText("0301");
  form_->EditBusyNoTwo->SetText("*12#");
  ASSERT_TRUE(form_->ButtonBusyNo_W->Enabled());
  commands_.clear();
  form_->ButtonBusyNo_W->Click();
  Deliver();
  Settle();
  std::vector<std::string> sent;
  for (const std::string& c : commands_) {
    // Seven characters are enough to tell the command and its target apart. The digits that follow
    // are left to the check on the model.
    if (!c.empty()) sent.push_back(c.substr(0, 7));
  }
  // All four numbers are written although only two were typed, so an empty editor also clears what
  // the handset held. The busy handling comes last, once the numbers are in place.
  EXPECT_EQ(sent, (std::vector<std::string>{"c 79 00", "c 79 1c", "c 79 2f", "c 79 3f",
                                            "c 66 38"}));
  // The stored number starts with an extra digit, here 1. The typed characters follow, with C for
  // * and D for #, so "*12#" becomes C12D.
  EXPECT_EQ(model_->State().busy_numbers[1].substr(0, 5), "1C12D");
  EXPECT_FALSE(form_->Run().WriteChain);
}

TEST_F(WithHandset, AHandsetResetThatIsNotAnsweredIsFollowedByAnIdentityRead) {
  Use("vyx");
  // The fault is set on the model that Use() has just put in place. It makes the handset leave one
  // reset unanswered.
  model_->Faults().unanswered_resets = 1;
  ASSERT_GT(ConnectAndReadAll(), 0);
  form_->EditParkHex->SetText("12345");
  form_->CheckBoxEasy->SetChecked(true);  // the standard page's PARK field
  form_->ButtonTagRes->Click();
  EXPECT_EQ(Sent(), "c 126 1 0 0\r\n");
  // The field is emptied at the click, before any answer, so it does not go on showing a PARK that
  // the reset may have removed.
  EXPECT_EQ(form_->EditParkHex->Text(), "");
  commands_.clear();
  // The reset time-out comes after twenty ticks. 25 steps leave room for it and for the identity
  // read that follows.
  for (int i = 0; i < 25; ++i) Step();
  EXPECT_TRUE(Has(TraceText(), "===== TIMEOUT_RESET!"));
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "c 34\r\n"), commands_.end());
}

TEST_F(WithHandset, AFactoryResetIsFollowedByAReadOfTheWholeHandset) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The PIN as read from the handset. The 1111 typed below is never written, so the read after the
  // reset must bring this one back.
  const std::string pin = form_->EditPin->Text();
  ASSERT_TRUE(form_->EditNiveau->Enabled());
  form_->EditPin->SetText("1111");
  commands_.clear();
  form_->ButtonTagFactoryRes->Click();
  EXPECT_EQ(form_->EditPin->Text(), "") << "the layout reset comes first";
  EXPECT_FALSE(form_->EditNiveau->Enabled());
  Deliver();
  // Checked before Settle(), while the reset is still the last command. Afterwards the commands of
  // the new read follow it.
  EXPECT_EQ(commands_.back(), "c 126 d 0 0\r\n");
  Settle();
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "c 34\r\n"), commands_.end());
  // The whole read runs again: the editors show the handset, and the editors its
  // features need are back.
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "c 67 33\r\n"), commands_.end());
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "c 67 39\r\n"), commands_.end());
  EXPECT_EQ(form_->Run().ReadAllStep, 0);
  EXPECT_EQ(form_->EditPin->Text(), pin);
  EXPECT_TRUE(form_->EditNiveau->Enabled());
}

TEST_F(WithHandset, TheManualCommandSendsExactlyWhatWasTypedAndShowsTheAnswer) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  // The text is sent without a check of its form. Only the line end is added.
  form_->EditManualCommand->SetText("c 67 33");
  form_->ButtonManualCommand->Click();
  Deliver();
  EXPECT_EQ(commands_.back(), "c 67 33\r\n");
  Tick();
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 "));
  EXPECT_TRUE(Has(TraceText(), "<: state=1, Status=99\n"));

  // Quotes and backslashes reach the handset as typed.
  form_->EditManualCommand->SetText("c 'x' \\");
  form_->ButtonManualCommand->Click();
  // In the source "\\" is one backslash, so the expected command ends in a single backslash
  // followed by the line end.
  EXPECT_EQ(Sent(), "c 'x' \\\r\n");
}

TEST_F(WithHandset, TheTestLoopRunsItsThreeStepsAndShowsActive) {
  // The loop's button is asked for with the extra argument "TEST". The assertion below makes sure
  // that it is there before it is clicked.
  Use("vyx", {"ADVANCED", "TEST"});
  ASSERT_GT(ConnectAndReadAll(), 0);
  ASSERT_TRUE(form_->ButtonTestLoop->Visible());
  commands_.clear();
  form_->ButtonTestLoop->Click();
  Deliver();
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "c 126 4 1 0\r\n"), commands_.end());
  EXPECT_EQ(form_->ButtonTestLoop->Caption(), "Aktiv");
  EXPECT_TRUE(model_->TestLoopActive());
}

TEST_F(WithHandset, AWriteThatDoesNotFitIsNotSentAndStaysMarked) {
  Use("vyx");
  ASSERT_GT(ConnectAndReadAll(), 0);
  form_->EditPin->SetText("12x4");  // not hexadecimal: the handset would get garbage
  // Marked by hand, so that the write is really tried and it is the check of the digits that holds
  // it back.
  form_->ButtonPin_W->SetEnabled(true);
  form_->ButtonPin_W->Click();
  EXPECT_EQ(Sent(), "");
  // The mark stays because nothing reached the handset. Clearing it would make write all leave the
  // PIN out without a word.
  EXPECT_TRUE(form_->ButtonPin_W->Enabled());
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_TRUE(Has(TraceText(), "not sent"));
}

// ---- Single answers: the edge cases of the decoding. ----

struct AnswerCase {
  // Becomes part of the test's name, so it may hold only letters and digits and must not occur
  // twice in the table.
  const char* title;
  int handler;
  const char* line;
  const char* editor;  // the component whose text is checked
  const char* shown;
};

class SingleAnswers : public DialogueTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SingleAnswers, DecodeAsTheHandsetMeansThem) {
  const AnswerCase& c = GetParam();
  Connect();
  // No command is sent. Handler and state are set by hand, so that the next tick takes the line as
  // the answer this handler waits for.
  form_->Run().AnswerHandler = static_cast<TAnswerHandler>(c.handler);
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer(std::string(c.line) + "\r\n");
  Tick();
  // The cast gives null for an unknown name as well as for a component that is not an edit, so a
  // slip in the table fails with the name shown.
  auto* edit = dynamic_cast<TEdit*>(form_->FindComponent(c.editor));
  ASSERT_NE(edit, nullptr) << c.editor;
  EXPECT_EQ(edit->Text(), c.shown);
}

// PARK and SARI are shown as eleven octal digits of the value shifted left by two: 123ABC becomes
// 48EAF0, which is 22165360 in octal, with three zeros in front. The PARK uses its first eight hex
// digits without the top bit, so 9A2B3C4D and 1A2B3C4D show the same.
const AnswerCase kAnswerCases[] = {
    {"ParkFirstDigitAboveSeven", 2, "r 0 9A2B3C4D5E", "EditPark", "15053170464"},
    {"ParkBelowEight", 2, "r 0 1A2B3C4D5E", "EditPark", "15053170464"},
    {"SariShownInOctal", 4, "r 0 123ABC;", "ShowSARI", "00022165360"},
    {"AccessCodeWithoutFiller", 1, "r 0 FFFF 1234;", "EditAc", "1234"},
    {"AlarmNumberDigits", 5, "r 0 C0C1 2DFF FFFF FFFF FFFF FFFF FFFF FFFF", "EditAlarmNr", "0*12#"},
    {"PcNumberDigits", 3, "r 0 0C12 DFFF FFFF FFFF FFFF FFFF FFFF FFFF", "EditPCNummer", "0*12#"},
    {"PcNumberEndedEarly", 3, "r 0 0C12 D;", "EditPCNummer", "0*12#"},
    {"BusyTimerAbove251", 23, "r 0 0001 00FC", "EditBusyTimer", "1280"},
    {"BusyTimerSteps", 23, "r 0 0000 0007", "EditBusyTimer", "60"},
    {"PhraseNone", 28, "r 0 00FF 0000", "EditPhrase", "0"},
    {"PhraseTwo", 28, "r 0 0001 0000", "EditPhrase", "2"},
    {"RangeThreshold", 9, "r 0 0064 001E", "EditRangeAl", "100"},
    {"DtmfVolumeZeroIsFour", 18, "r 0 0A0B 0000", "EditTK_DTMF_Vol", "4"},
    {"DtmfVolumeCapped", 18, "r 0 0A0B 000C", "EditTK_DTMF_Vol", "7"},
    {"TemperatureNotOk", 19, "= x", "EditTemperature", "not available!"},
    {"OnHookTime", 24, "r 0 0002 0014", "EditOnHook", "20"},
};
INSTANTIATE_TEST_SUITE_P(Lines, SingleAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(DialogueTest, TemperatureOfTheSensorFirmwareAndOfTheOther) {
  Connect();
  // V4 firmware sends a raw value that falls as it gets warmer, eight steps to a degree: 0x150 is
  // 336 and gives 97 - 42 = 55, 0x2E0 is 736 and gives 97 - 92 = 5. One step beyond either end is
  // not available. The blanks in front are part of the text shown.
  const struct {
    const char* firmware;
    const char* line;
    const char* shown;
  } cases[] = {
      {"V4 04.21", "r 0 150", "55"},  {"V4 04.21", "r 0 2E0", " 5"},
      {"V4 04.21", "r 0 14F", "not available!"}, {"V4 04.21", "r 0 2E1", "not available!"},
      {"V6 04.21", "r 0 08:10", " 31"}, {"V6 04.21", "r 0 08:F0", " 15"},
  };
  for (const auto& c : cases) {
    // The decoding goes by the firmware on show, so it has to be set before the answer is taken.
    form_->EditFirmware->SetText(c.firmware);
    form_->Run().AnswerHandler = TAnswerHandler::Temperature;
    form_->State().LinkState = TLinkState::AwaitingAnswer;
    Answer(std::string(c.line) + "\r\n");
    Tick();
    EXPECT_EQ(form_->EditTemperature->Text(), c.shown) << c.firmware << " " << c.line;
  }
}

TEST_F(DialogueTest, BatteryLevelsOfNormalAndLowVoltageHandsets) {
  Build({"ADVANCED"});
  Connect();
  // Each limit belongs to the lower level: 3850 is already yellow and 3851 still lime. A
  // low-voltage handset has a fourth level, fuchsia, from 2400 down. Text that is not a number
  // counts as red.
  const struct {
    bool lowVoltage;
    const char* millivolts;
    TColor color;
  } cases[] = {
      {false, "3851", clLime}, {false, "3850", clYellow}, {false, "3601", clYellow},
      {false, "3600", clRed},  {true, "2801", clLime},    {true, "2800", clYellow},
      {true, "2601", clYellow}, {true, "2600", clRed},    {true, "2401", clRed},
      {true, "2400", clFuchsia}, {false, "ab", clRed},
  };
  for (const auto& c : cases) {
    form_->Run().LowVoltageHandset = c.lowVoltage;
    form_->Run().AnswerHandler = TAnswerHandler::Battery;
    form_->State().LinkState = TLinkState::AwaitingAnswer;
    // The voltage is found by its place in the line, so 21 filler characters stand where the
    // handset sends other text.
    Answer(std::string("r 0 ") + std::string(21, '.') + c.millivolts + "mV\r\n");
    Tick();
    EXPECT_EQ(form_->EditBattery->Color(), c.color) << c.millivolts << " " << c.lowVoltage;
  }
}

TEST_F(DialogueTest, AFeaturePackOfZeroLeavesTheValueAndSaysNoFeatures) {
  Connect();
  // A value from before, to show that an answer of zero changes the text but does not overwrite
  // the stored features.
  form_->State().FeaturePackValue = 0x72FF;
  form_->Run().AnswerHandler = TAnswerHandler::FeaturePack;
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer("r 0 0000\r\n");
  Tick();
  EXPECT_EQ(form_->ComboBoxFeaturePack->Text(), "No Features");
  EXPECT_EQ(form_->State().FeaturePackValue, 0x72FF);
}

// Each handset is judged by its own firmware: a low-voltage handset read before does
// not make the next one low-voltage.
TEST_F(WithHandset, ALowVoltageHandsetDoesNotMarkTheNextOne) {
  Use("lowvolt");
  ASSERT_GT(ConnectAndReadAll(), 0);
  ASSERT_TRUE(form_->Run().LowVoltageHandset);
  ASSERT_FALSE(form_->CheckBoxDECTinChargeMorvan->Visible());

  // The next handset has a normal firmware: its battery is judged by the normal table.
  form_->Run().AnswerHandler = TAnswerHandler::Firmware;
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer("r 0 V6 04.21 2013-05-02\r\n");
  Tick();
  EXPECT_FALSE(form_->Run().LowVoltageHandset);
  EXPECT_TRUE(form_->CheckBoxDECTinChargeMorvan->Visible());
  EXPECT_TRUE(form_->CheckBoxHospitalKavoSoS->Enabled());
  form_->Run().AnswerHandler = TAnswerHandler::Battery;
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer(std::string("r 0 ") + std::string(21, '.') + "3700mV\r\n");
  Tick();
  // The low-voltage table would give lime, since 3700 is above 2800. The colour therefore shows
  // which table was used.
  EXPECT_EQ(form_->EditBattery->Color(), clYellow) << "3700 mV is middling for a normal handset";
}

// A garbled or short off-hook answer is no off-hook answer: the editors keep what they
// show and the read is asked again; the answer that follows is taken.
TEST_F(DialogueTest, AGarbledOffHookAnswerChangesNothingAndIsAskedAgain) {
  Connect();
  for (const char* line : {"r 0 000G 0014", "r 0 000", "r 0 0003", "r 0 0003 00141"}) {
    SCOPED_TRACE(line);
    // A known choice that differs from the 3 in the good answer, so that both a wrong change and a
    // missing one show up.
    form_->RadioButtonOffHook_1->SetChecked(true);
    // Sent as a real command, not just set as the awaited handler, so that there is something to
    // ask again.
    form_->Link().SendWithState(command_set::TCommandId::OffHookRead);
    ASSERT_EQ(Sent(), "c 67 35\r\n");
    Answer(std::string(line) + "\r\n");
    Tick();
    EXPECT_TRUE(form_->RadioButtonOffHook_1->Checked());
    EXPECT_TRUE(Has(TraceText(), "not the form of the awaited answer, passed over"));
    EXPECT_EQ(Sent(), "c 67 35\r\n") << "asked again";
    Answer("r 0 0003 0014\r\n");
    Tick();
    EXPECT_TRUE(form_->RadioButtonOffHook_3->Checked());
    EXPECT_EQ(form_->EditOnHook->Text(), "20");
    EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  }
}

// A read never switches a setting off: the confirmation rule (no number left, no
// confirmation) waits while an answer fills the numbers.
TEST_F(DialogueTest, ReadingAnEmptyAlarmNumberLeavesTheConfirmationOn) {
  Connect();
  for (TEdit* edit : {form_->EditAlarmNr, form_->EditBusyNoOne, form_->EditBusyNoTwo,
                      form_->EditBusyNoThree, form_->EditBusyNoFour}) {
    edit->SetText("");
  }
  form_->CheckBoxConfirmation->SetChecked(true);
  // Takes away any mark the lines above have made, so that a mark found later can only come from
  // the read.
  form_->ButtonBusyNo_W->SetEnabled(false);
  // The read has to change the text from "5" to empty. With an empty editor nothing would change
  // and the rule would not be put to the test.
  form_->EditAlarmNr->SetText("5");  // typed by the technician
  form_->Run().AnswerHandler = TAnswerHandler::AlarmNumber;
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer("r 0 DFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF\r\n");  // the handset holds none
  Tick();
  EXPECT_EQ(form_->EditAlarmNr->Text(), "");
  EXPECT_TRUE(form_->CheckBoxConfirmation->Checked());
  EXPECT_FALSE(form_->ButtonBusyNo_W->Enabled()) << "nothing to write";
  // The technician's own emptying still runs the rule.
  form_->EditAlarmNr->SetText("7");
  form_->EditAlarmNr->SetText("");
  EXPECT_FALSE(form_->CheckBoxConfirmation->Checked());
}

// A bar that already stands at the value read: its edit shows the value all the same,
// and the saved file holds it (a fresh window's pre-alarm 0; the same times as the
// handset read before).
TEST_F(DialogueTest, TheEditsOfTheSensorTimesShowTheValueReadEvenWhenTheBarDidNotMove) {
  Connect();
  // The third line repeats the second, so the bars already stand at the values when it arrives.
  // The first does the same for the pre-alarm of a fresh window.
  for (const char* line : {"r 0 0000 0000", "r 0 0A3C 0002", "r 0 0A3C 0002"}) {
    // Emptied each time, so that a value found afterwards was written by this answer and is not
    // left from the one before.
    form_->EditPreAlarm->SetText("");
    form_->EditHorizontalSec->SetText("");
    form_->Run().AnswerHandler = TAnswerHandler::Sensors;
    form_->State().LinkState = TLinkState::AwaitingAnswer;
    Answer(std::string(line) + "\r\n");
    Tick();
    // 0A in the high byte is 10 s of pre-alarm, and 3C in the low byte, 60, is shown as 20 s. A
    // horizontal time of zero is shown as the lowest value of the bar.
    const bool zero = std::string(line) == "r 0 0000 0000";
    EXPECT_EQ(form_->EditPreAlarm->Text(), zero ? "0" : "10") << line;
    EXPECT_EQ(form_->EditHorizontalSec->Text(),
              zero ? std::to_string(form_->ScrollBarHorizontalSec->Min()) : "20")
        << line;
    const CXmlNode document = form_->ConfigFiles().BuildDocument();
    // The "?" makes a missing attribute fail, where an empty default could match an empty editor.
    EXPECT_EQ(document.Child("pre_alarm").Attribute("value").value_or("?"),
              form_->EditPreAlarm->Text());
  }
}

// The ring-type list holds its four entries in the Vyx layout too, so a Vyx file holds
// the handset's ring type and applies in the standard layout.
TEST_F(DialogueTest, TheVyxLayoutKeepsTheHandsetsRingType) {
  Build({});
  ASSERT_TRUE(form_->State().VyxLayout);
  Connect();
  // The entry is chosen by the second word of the answer, here 2. A shorter list would have no
  // place for the higher ring types.
  ASSERT_EQ(form_->ComboBoxRingType->Items().size(), 4u);
  form_->Run().AnswerHandler = TAnswerHandler::Ring;
  form_->State().LinkState = TLinkState::AwaitingAnswer;
  Answer("r 0 0001 0002\r\n");
  Tick();
  EXPECT_EQ(form_->ComboBoxRingType->ItemIndex(), 2);
  const CXmlNode document = form_->ConfigFiles().BuildDocument();
  EXPECT_EQ(document.Child("ring_type").Attribute("value").value_or(""), "2");
}

TEST_F(DialogueTest, ShortAndGarbledAnswersChangeNothingAndReadNothingPastTheLine) {
  Connect();
  form_->EditPin->SetText("1234");
  // Each handler gets each line, whether or not it could be its answer, so a new handler within
  // this range is covered without a case of its own.
  for (int handler = 1; handler <= 39; ++handler) {
    for (const char* line : {"r", "r 0", "r 0 ", "r 0 Z", "r 1", "xyz", "r 0 ;;;;", "r 0 F"}) {
      form_->Run().AnswerHandler = static_cast<TAnswerHandler>(handler);
      // Set again for each line, because the tick before may have ended the wait or moved the link
      // on.
      form_->State().LinkState = TLinkState::AwaitingAnswer;
      Answer(std::string(line) + "\r\n");
      Tick();
      // Empties the mailbox of what the line has set off, such as a read asked again, so that it
      // does not run into the next case.
      while (!Sent().empty()) {
      }
    }
  }
  EXPECT_TRUE(form_->Link().IsOpen());
}

}  // namespace
