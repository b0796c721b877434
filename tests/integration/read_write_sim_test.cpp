// Reading and writing every setting over a pseudo-terminal: the program headless with
// the real engine, and kavo-handset-sim of each profile keeping its settings in a state
// file, which the tests read as the handset's own truth. The round trips run with either
// pacing of the dialogue, and the two pacings are held to the same results.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "app/app_test_support.h"
#include "app/session.h"
#include "app/simulated_handset.h"
#include "dialogue/random_handset.h"
#include "real_time_ticks.h"
#include "sim_state.h"

namespace {

const std::string kSimulator = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class OverTheLine : public ::testing::Test {
protected:
  void Start(const std::string& profile,
             const std::vector<std::string>& arguments = {"ADVANCED"},
             TPacing pacing = TPacing::Tick) {
    stateFile_ = dir_.Path() / "handset.state";
    ASSERT_TRUE(handset_.Start(kSimulator, {"--profile", profile, "--state-file", stateFile_},
                               "Silabser-sim"))
        << handset_.Error();
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().SetAnswerPacing(pacing == TPacing::Answer);
    wholeTrace_.clear();
    form_->Trace().OnTrace = [this](const std::string& text) { wholeTrace_ += text; };
    form_->UserShow();
    ASSERT_EQ(form_->ComboBoxComPort->Text(), handset_.Port() + "(Silabser-sim)");
  }
  /// Whether the connection took the answers as they came (and never fell back), by
  /// the whole trace (the trace window keeps only its last part).
  bool AnswerPacedThroughout() const {
    return Has(wholeTrace_, "===== PACE=answer!") && !Has(wholeTrace_, "===== PACE=tick!");
  }
  void TearDown() override {
    form_.reset();
    handset_.Stop();
  }
  /// How long a run may take before the test gives up on it: far above what a run
  /// needs (a few seconds), so that a loaded machine or a sanitizer build, which slow
  /// the ticks, do not fail a test that is only slower.
  static constexpr std::chrono::seconds kRunLimit{60};
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kRunLimit) {
    return RunTicksUntil(*form_, done, limit);
  }
  bool Idle() const {
    const auto& s = form_->State();
    return s.LinkState == TLinkState::Ready && !form_->Run().RunActive();
  }
  /// Connects and waits for the read-all run; its ticks after the identification.
  int ConnectAndReadAll() {
    EXPECT_TRUE(form_->SpeedButtonStart->UserClick());
    EXPECT_TRUE(RunUntil([&] { return form_->State().IdentifiedSerialNumber != 0; })) << Trace();
    int ticks = -1;
    EXPECT_TRUE(RunUntil([&] { ++ticks; return Idle(); })) << Trace();
    return ticks;
  }
  std::string Trace() const { return form_->RichEditDebug->Text(); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::filesystem::path stateFile_;
  TSimulatedHandset handset_;
  std::unique_ptr<TFormMain> form_;
  std::string wholeTrace_;
};

struct ProfileCase {
  const char* profile;
  const char* featureItem;  // the feature-pack list's text after the read
  const char* variant;      // the variant name after the read
  bool tramvekoTab;
  TColor serialColour;
};

class ReadAllOverTheLine : public OverTheLine, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ReadAllOverTheLine, FillsTheEditorsWithTheHandsetsValues) {
  const ProfileCase& c = GetParam();
  Start(c.profile);
  const int ticks = ConnectAndReadAll();
  EXPECT_GT(ticks, 0);
  EXPECT_LE(ticks, 35) << "the handset-lost time-out ends a run at 46 ticks";
  RecordProperty("read_all_ticks", ticks);

  const std::map<std::string, std::string> state = ReadSimulatorState(stateFile_);
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(form_->EditFeaturePack->Text(), state.at("feature_pack"));
  if (state.at("park") == "none") {
    EXPECT_TRUE(form_->CheckBoxSariOff->Checked());
  } else {
    EXPECT_EQ(form_->EditParkHex->Text(), state.at("park"));
  }
  if (state.count("register_00")) {
    EXPECT_EQ(form_->EditPin->Text(), state.at("register_00").substr(0, 4));
  }
  if (state.count("register_2B")) {
    EXPECT_EQ(std::stol(form_->EditRangeAl->Text()),
              std::stol(state.at("register_2B").substr(0, 4), nullptr, 16));
  }
  if (state.count("register_39")) {
    EXPECT_EQ(form_->ComboBoxRingType->ItemIndex(),
              std::stoi(state.at("register_39").substr(5, 4), nullptr, 16));
  } else {
    EXPECT_FALSE(form_->GroupBoxRing->Enabled()) << "r 1: no ring register";
  }
  EXPECT_EQ(form_->ComboBoxFeaturePack->Text(), c.featureItem);
  EXPECT_EQ(form_->State().VariantName, c.variant);
  EXPECT_EQ(form_->TabSheetTramveko->TabVisible(), c.tramvekoTab);
  EXPECT_EQ(form_->EditSerialNumber->Color(), c.serialColour);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
}

const ProfileCase kProfiles[] = {
    {"vyx", "GAP", "Kavelin VYX", false, clWhite},
    {"basic", "BASIC", "Kavelin VYX", false, clWhite},
    {"gap", "GAP", "Kavelin VYX", false, clWhite},
    {"tramveko", "Tramveko", "TRAMVEKO", true, clWhite},
    {"brelquin", "Brelquin", "BRELQUIN", true, clWhite},
    {"oskur", "OSKUR", "OSKUR", true, clWhite},
    {"lowvolt", "GAP", "Kavelin VYX", false, clWhite},
    {"unsubscribed", "GAP", "Kavelin VYX", false, clWhite},
    {"limited", "GAP", "Kavelin VYX", false, clWhite},
    {"foreign", "GAP", "Kavelin VYX", false, clRed},
};
INSTANTIATE_TEST_SUITE_P(Profiles, ReadAllOverTheLine, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.profile); });

TEST_F(OverTheLine, AnotherMakersFirmwareIsReadWithAWarning) {
  Start("virma");
  ConnectAndReadAll();
  // The warning in the window's language (German here), after the title.
  const std::string warning = form_->Language().Text("labelWrongDevice");
  ASSERT_FALSE(warning.empty());
  EXPECT_EQ(form_->Caption(), form_->Language().Text("labelTitel") + " " + warning);
  EXPECT_EQ(form_->Color(), clRed);
  EXPECT_TRUE(form_->TabSheetConfiguration_2->TabVisible());
  EXPECT_FALSE(form_->TabSheetMORVAN->TabVisible());
}

TEST_F(OverTheLine, ALowVoltageHandsetsBatteryIsJudgedByItsTable) {
  Start("lowvolt");
  ConnectAndReadAll();
  EXPECT_TRUE(form_->Run().LowVoltageHandset);
  EXPECT_EQ(form_->LabelBattery->Caption(), "Batterie");
  EXPECT_NE(form_->EditBattery->Color(), clWindow);
}

class PacedOverTheLine : public OverTheLine, public ::testing::WithParamInterface<TPacing> {};

TEST_P(PacedOverTheLine, WriteAllWritesExactlyThePinAndTheRingThenReadAllReadsThemBack) {
  Start("vyx", {"ADVANCED"}, GetParam());
  ConnectAndReadAll();
  const std::map<std::string, std::string> before = ReadSimulatorState(stateFile_);
  const std::size_t traceBefore = Trace().size();

  form_->EditPin->SetText("4711");
  form_->ComboBoxRingType->SetItemIndex(3);
  form_->ButtonGroupRing_W->SetEnabled(true);
  form_->ButtonAll_W->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();

  // The handset holds exactly the two changes.
  const std::map<std::string, std::string> after = ReadSimulatorState(stateFile_);
  std::map<std::string, std::string> changed;
  for (const auto& [key, value] : after) {
    if (!before.count(key) || before.at(key) != value) changed[key] = value;
  }
  EXPECT_EQ(changed.size(), 2u) << ::testing::PrintToString(changed);
  EXPECT_EQ(changed["register_00"].substr(0, 4), "4711");
  EXPECT_EQ(changed["register_39"].substr(5, 4), "0003");
  // In this order, each after the answer to the one before.
  const std::string written = Trace().substr(traceBefore);
  const std::size_t pin = written.find(">: {'c 66 0 ");
  const std::size_t ring = written.find(">: {'c 66 39 ");
  ASSERT_NE(pin, std::string::npos) << written;
  ASSERT_NE(ring, std::string::npos) << written;
  EXPECT_LT(pin, ring);
  EXPECT_LT(written.find("<(0x0a):r 0 ", pin), ring);

  // Read all brings them back into emptied editors.
  form_->EditPin->SetText("");
  form_->ComboBoxRingType->SetItemIndex(0);
  form_->ButtonAll_R->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  EXPECT_EQ(form_->EditPin->Text(), "4711");
  EXPECT_EQ(form_->ComboBoxRingType->ItemIndex(), 3);
  EXPECT_EQ(AnswerPacedThroughout(), GetParam() == TPacing::Answer) << Trace();
}

INSTANTIATE_TEST_SUITE_P(Pacings, PacedOverTheLine,
                         ::testing::Values(TPacing::Tick, TPacing::Answer),
                         [](const auto& info) {
                           return std::string(info.param == TPacing::Answer ? "answer" : "tick");
                         });

// A setting of each editor group typed, written with write all; the handset is taken
// out and put back ("r6"): the read of the new connection shows what was typed.
TEST_F(OverTheLine, WhatIsTypedInEachGroupIsWhatTheHandsetHoldsAfterAReconnection) {
  Start("vyx");
  ConnectAndReadAll();
  ASSERT_NE(form_->EditAc->Text(), "2468");
  ASSERT_FALSE(form_->CheckBoxQuickAlarm->Checked());

  form_->EditAc->SetText("2468");                 // identities
  form_->EditAlarmNr->SetText("0301*5");          // numbers
  form_->ScrollBarLSVol->SetPosition(5);          // audio
  form_->CheckBoxQuickAlarm->SetChecked(true);    // options
  form_->EditRangeAl->SetText("77");              // range
  const std::string loudspeaker = form_->EditLsVol->Text();
  form_->ButtonAll_W->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  for (TButton* marker : {form_->ButtonAc_W, form_->ButtonAlarmNr_W, form_->ButtonLsVol_W,
                          form_->ButtonOptionsMorvan_W, form_->ButtonRangeAl_W}) {
    EXPECT_FALSE(marker->Enabled()) << marker->Name() << " still marked";
  }

  // The editors forget; the handset remembers.
  form_->EditAc->SetText("");
  form_->EditAlarmNr->SetText("");
  form_->ScrollBarLSVol->SetPosition(0);
  form_->CheckBoxQuickAlarm->SetChecked(false);
  form_->EditRangeAl->SetText("");
  ASSERT_EQ(::kill(handset_.Pid(), SIGUSR1), 0);
  ASSERT_TRUE(RunUntil([&] { return Has(Trace(), ":r6\r\n"); }));
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();

  EXPECT_EQ(form_->EditAc->Text(), "2468");
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0301*5");
  EXPECT_EQ(form_->ScrollBarLSVol->Position(), 5);
  EXPECT_EQ(form_->EditLsVol->Text(), loudspeaker);
  EXPECT_TRUE(form_->CheckBoxQuickAlarm->Checked());
  EXPECT_EQ(std::stol(form_->EditRangeAl->Text()), 77);
  const std::map<std::string, std::string> state = ReadSimulatorState(stateFile_);
  EXPECT_EQ(state.at("register_2B").substr(0, 4), "004D");
  // The first nibble is the alarm-number flag ("C" on, "D" off), then the digits.
  EXPECT_EQ(state.at("alarm_number").substr(0, 7),
            std::string(form_->CheckBoxAlarmNr->Checked() ? "C" : "D") + "030 1C");
}

// A handset configured, read and saved; factory-reset; the file loaded and written
// with write all: the handset holds its configuration again.
TEST_F(OverTheLine, ASavedConfigurationWrittenBackRestoresAFactoryResetHandset) {
  Start("vyx");
  ConnectAndReadAll();
  form_->EditAc->SetText("2468");
  form_->EditPin->SetText("1357");
  form_->EditAlarmNr->SetText("0301*5");
  form_->EditBusyNoTwo->SetText("4711");
  form_->ComboBoxRingType->SetItemIndex(2);
  form_->ButtonGroupRing_W->SetEnabled(true);
  form_->ScrollBarLSVol->SetPosition(5);
  form_->CheckBoxQuickAlarm->SetChecked(true);
  form_->EditRangeAl->SetText("77");
  form_->ButtonAll_W->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  const std::map<std::string, std::string> configured = ReadSimulatorState(stateFile_);

  form_->ButtonAll_R->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  const std::string file = (dir_.Path() / "handset.xml").string();
  ASSERT_EQ(form_->ConfigFiles().Save(file), XML_OK);

  form_->ButtonTagFactoryRes->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  const std::map<std::string, std::string> reset = ReadSimulatorState(stateFile_);
  ASSERT_NE(reset, configured) << "the factory reset changed nothing";

  EXPECT_EQ(form_->ConfigFiles().Load(file).code, XML_OK);
  form_->ButtonAll_W->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  form_->ButtonAll_R->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();

  const std::map<std::string, std::string> restored = ReadSimulatorState(stateFile_);
  for (const auto& [key, value] : configured) {
    EXPECT_EQ(restored.count(key) ? restored.at(key) : "(none)", value) << key;
  }
  EXPECT_EQ(restored.size(), configured.size());
  // What was read back is what was saved.
  const std::string again = (dir_.Path() / "again.xml").string();
  ASSERT_EQ(form_->ConfigFiles().Save(again), XML_OK);
  std::ifstream first(file), second(again);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}),
            std::string(std::istreambuf_iterator<char>(first), {}));
}

// Read, write back, read again over the line: a handset of each profile with random
// settings, read by the connection; write all with nothing edited leaves its state file
// as it was, in either layout.
struct RoundTripCase {
  const char* profile;
  bool vyx;
  TPacing pacing;
};

class RoundTripOverTheLine : public OverTheLine,
                             public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripOverTheLine, WriteAllAfterAReadChangesNothing) {
  const RoundTripCase& c = GetParam();
  const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(c.profile);
  ASSERT_NE(profile, nullptr);
  dialoguetest::RandomHandset random(static_cast<std::uint32_t>(std::hash<std::string>{}(c.profile)));
  std::ofstream(dir_.Path() / "handset.state") << kavo::sim::FormatStateFile(random.State(*profile));
  Start(c.profile, c.vyx ? std::vector<std::string>{} : std::vector<std::string>{"ADVANCED"},
        c.pacing);
  ConnectAndReadAll();
  const std::map<std::string, std::string> before = ReadSimulatorState(stateFile_);
  ASSERT_FALSE(before.empty());

  form_->ButtonAll_W->Click();
  ASSERT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
  EXPECT_EQ(ReadSimulatorState(stateFile_), before);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime) << form_->EditStatusBar->Text();
  EXPECT_EQ(AnswerPacedThroughout(), c.pacing == TPacing::Answer) << Trace();
}

constexpr TPacing kTick = TPacing::Tick;
constexpr TPacing kAnswer = TPacing::Answer;
const RoundTripCase kRoundTrips[] = {
    {"vyx", true, kTick},           {"vyx", false, kTick},       {"basic", false, kTick},
    {"gap", false, kTick},          {"tramveko", false, kTick},  {"brelquin", false, kTick},
    {"oskur", false, kTick},        {"lowvolt", false, kTick},   {"unsubscribed", false, kTick},
    {"limited", true, kTick},       {"foreign", false, kTick},
    {"vyx", true, kAnswer},         {"vyx", false, kAnswer},     {"basic", false, kAnswer},
    {"gap", false, kAnswer},        {"tramveko", false, kAnswer}, {"brelquin", false, kAnswer},
    {"oskur", false, kAnswer},      {"lowvolt", false, kAnswer}, {"unsubscribed", false, kAnswer},
    {"limited", true, kAnswer},     {"foreign", false, kAnswer},
};
INSTANTIATE_TEST_SUITE_P(Profiles, RoundTripOverTheLine, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) {
                           return std::string(info.param.profile) +
                                  (info.param.vyx ? "_vyx" : "_standard") +
                                  (info.param.pacing == TPacing::Answer ? "_answer" : "");
                         });

// The same handset, read, changed, written and read back once with each pacing: the
// window shows the same (the saved files are the same bytes), the same commands go out
// in the same order, and the handset ends in the same state.
struct SameResultsCase {
  const char* profile;
  bool vyx;
};

class EitherPacingOverTheLine : public OverTheLine,
                                public ::testing::WithParamInterface<SameResultsCase> {
protected:
  struct TOutcome {
    std::string readFile, writtenFile;
    std::vector<std::string> commands;
    std::map<std::string, std::string> state;
  };
  TOutcome RunWith(TPacing pacing) {
    const SameResultsCase& c = GetParam();
    const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(c.profile);
    dialoguetest::RandomHandset random(static_cast<std::uint32_t>(std::hash<std::string>{}(c.profile)));
    std::ofstream(dir_.Path() / "handset.state") << kavo::sim::FormatStateFile(random.State(*profile));
    Start(c.profile, c.vyx ? std::vector<std::string>{} : std::vector<std::string>{"ADVANCED"}, pacing);
    TOutcome outcome;
    ConnectAndReadAll();
    outcome.readFile = Saved("read.xml");
    // A change in each kind of editor, every write marker of the layout it touches.
    form_->EditPin->SetText("4711");
    form_->EditRangeAl->SetText("77");
    form_->ScrollBarLSVol->SetPosition(5);
    form_->CheckBoxQuickAlarm->SetChecked(!form_->CheckBoxQuickAlarm->Checked());
    form_->ButtonAll_W->Click();
    EXPECT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
    form_->ButtonAll_R->Click();
    EXPECT_TRUE(RunUntil([&] { return Idle(); })) << Trace();
    outcome.writtenFile = Saved("written.xml");
    // The commands as the trace shows them: "<ms>[<tick>]>: {...}".
    const std::string trace = wholeTrace_;
    for (std::size_t at = trace.find(">: "); at != std::string::npos; at = trace.find(">: ", at + 1)) {
      outcome.commands.push_back(trace.substr(at + 3, trace.find('\n', at) - at - 3));
    }
    EXPECT_EQ(AnswerPacedThroughout(), pacing == TPacing::Answer) << trace;
    form_.reset();
    handset_.Stop();
    outcome.state = ReadSimulatorState(stateFile_);
    return outcome;
  }
  std::string Saved(const std::string& name) {
    const std::string path = (dir_.Path() / name).string();
    EXPECT_EQ(form_->ConfigFiles().Save(path), XML_OK);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_P(EitherPacingOverTheLine, GivesTheSameEditorsFilesCommandsAndHandsetState) {
  const TOutcome ticked = RunWith(TPacing::Tick);
  const TOutcome paced = RunWith(TPacing::Answer);
  ASSERT_FALSE(ticked.readFile.empty());
  EXPECT_EQ(paced.readFile, ticked.readFile);
  EXPECT_NE(ticked.writtenFile, ticked.readFile) << "the changes were written and read back";
  EXPECT_EQ(paced.writtenFile, ticked.writtenFile);
  EXPECT_GT(ticked.commands.size(), 40u);
  EXPECT_EQ(paced.commands, ticked.commands);
  ASSERT_FALSE(ticked.state.empty());
  EXPECT_EQ(paced.state, ticked.state);
}

// The standard layout's full set of registers (Tramveko included); the round trips above
// hold every profile to its own state with either pacing.
const SameResultsCase kSameResults[] = {{"tramveko", false}};
INSTANTIATE_TEST_SUITE_P(Profiles, EitherPacingOverTheLine, ::testing::ValuesIn(kSameResults),
                         [](const auto& info) {
                           return std::string(info.param.profile) + (info.param.vyx ? "_vyx" : "_standard");
                         });

TEST_F(OverTheLine, WithoutAShockRegisterReadAllGoesOnWithTheBusyNumbers) {
  Start("limited");
  ConnectAndReadAll();
  const std::string trace = Trace();
  const std::size_t shock = trace.find(">: {'c 67 27'0dh 0ah}");
  ASSERT_NE(shock, std::string::npos);
  EXPECT_NE(trace.find("r 1", shock), std::string::npos);
  EXPECT_NE(trace.find(">: {'c 7a 0'0dh 0ah}", shock), std::string::npos);
  EXPECT_FALSE(form_->ButtonShocksMorvan_R->Enabled());
  EXPECT_EQ(form_->Run().ReadAllStep, 0);
}

}  // namespace
