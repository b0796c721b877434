// Answer pacing on fake time: after the identification each answer line is taken as
// soon as its line end is raised (as the port's worker raises it), between the ticks;
// a "= ?", a line passed over or a time-out sets the connection back to the tick for
// its rest, the trace says so, and the run goes on from where it was. Either pacing
// gives the same commands, editors and handset.
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogue_test_support.h"
#include "serial/platform/wake_event.h"
#include "sim/handset_state.h"
#include "ui/user_settings.h"

namespace {

using dialoguetest::DialogueTest;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class AnswerPacing : public DialogueTest {
public:
  /// For the cases that play the handset themselves.
  std::string TakeSent() { return Sent(); }
  void ArriveBytes(const std::string& bytes) { Arrive(bytes); }

protected:
  void SetUp() override {
    // The pacing lines in the window's language (German here).
    languageFile_ = apptest::LanguageFile(
        {{"DE", std::string(dialoguetest::kTexts) +
                    "<labelPacingAnswer>Antworttakt</labelPacingAnswer>"
                    "<labelPacingFallback>Tick wieder (%1)</labelPacingFallback>"}});
    Build();
  }
  void Pace(bool answer) { form_->Connection().SetAnswerPacing(answer); }

  /// Bytes from the handset, each line end raised as the port's worker raises it.
  void Arrive(const std::string& bytes) {
    CMyApi* mailbox = form_->Link().Mailbox();
    ASSERT_NE(mailbox, nullptr) << "port closed";
    for (char c : bytes) {
      mailbox->PushReceivedByte(static_cast<std::uint8_t>(c));
      if (c == '\n') mailbox->LineEnded();
    }
  }
  /// What the window does between ticks: while the timer's wake handle is raised, the
  /// timer is woken. The number of wakes.
  int TakeLineEnds() {
    const int handle = form_->TimerTick->WakeHandle();
    int wakes = 0;
    while (wakes < 20 && WaitUntilRaised(handle, 0)) {
      form_->TimerTick->Wake();
      ++wakes;
    }
    EXPECT_LT(wakes, 20) << "the line end is never lowered";
    return wakes;
  }
  /// The handset hears the command posted and answers; the line ends are taken between
  /// ticks. The command ("" when none was posted).
  std::string Exchange() {
    if (!model_) UseHandset("vyx");
    const std::string sent = Sent();
    commands_.push_back(sent);
    if (!sent.empty() && form_->Link().Mailbox()) {
      for (const kavo::sim::Emission& out : model_->ReceiveBytes(sent)) Arrive(out.bytes);
    }
    TakeLineEnds();
    return sent;
  }
  /// Exchanges without a tick until the link is Ready with no run and nothing posted;
  /// the number of exchanges, -1 when it does not get there.
  int RunOnAnswers(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      Exchange();
      if (Idle() && commands_.back().empty()) return n;
    }
    return -1;
  }
  bool Idle() const {
    return form_->State().LinkState == TLinkState::Ready && !form_->Run().RunActive();
  }
  /// Wake-up and identification on ticks (as either pacing has them): the handset is
  /// identified, the read-all run has begun.
  void WakeAndIdentify() {
    UseHandset("vyx");
    WakeUp();
    model_->ReceiveBytes("  C 3\r\n");
    commands_.push_back("c 34\r\n");
    for (const kavo::sim::Emission& out : model_->ReceiveBytes("c 34\r\n")) Arrive(out.bytes);
    Tick();
    ASSERT_NE(form_->State().IdentifiedSerialNumber, 0);
  }
  /// Connects answer-paced: the read-all run of the connection ends without a tick.
  void ConnectOnAnswers() {
    Pace(true);
    WakeAndIdentify();
    ASSERT_TRUE(form_->Run().AnswerPaced);
    ASSERT_GT(RunOnAnswers(), 0) << TraceText();
  }
  std::string HandsetState() const { return kavo::sim::FormatStateFile(model_->State()); }
};

TEST_F(AnswerPacing, IsOffByDefaultAndRememberedInTheSettingsFile) {
  EXPECT_FALSE(form_->State().AnswerPacing);
  EXPECT_FALSE(form_->AntwortTakt->Checked());
  settingsFile_ = (dir_.Path() / "settings.conf").string();
  Build();
  EXPECT_FALSE(form_->AntwortTakt->Checked());
  ASSERT_TRUE(form_->AntwortTakt->UserClick());
  EXPECT_TRUE(form_->State().AnswerPacing);
  EXPECT_EQ(ReadUserSetting(settingsFile_, "pace"), "answer");
  Build();
  EXPECT_TRUE(form_->AntwortTakt->Checked()) << "remembered for the next start";
  EXPECT_TRUE(form_->State().AnswerPacing);
  ASSERT_TRUE(form_->AntwortTakt->UserClick());
  EXPECT_FALSE(form_->State().AnswerPacing);
  EXPECT_EQ(ReadUserSetting(settingsFile_, "pace"), "tick");
}

TEST_F(AnswerPacing, WakeUpAndIdentificationKeepTheTickThenEachLineIsTakenOnArrival) {
  Pace(true);
  UseHandset("vyx");
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  for (int i = 0; i < 12; ++i) Tick();
  Sent();
  // The wake-up's answer waits for the tick, line end or not.
  Arrive("r 0\r\n");
  TakeLineEnds();
  EXPECT_EQ(Sent(), "");
  Tick();  // TIMEOUT_PRE
  TakeLineEnds();
  EXPECT_EQ(Sent(), "") << "identifying: the line waits for the tick";
  Tick();
  ASSERT_EQ(Sent(), "c 34\r\n");
  EXPECT_FALSE(form_->Run().AnswerPaced);
  model_->ReceiveBytes("  C 3\r\n");
  for (const kavo::sim::Emission& out : model_->ReceiveBytes("c 34\r\n")) Arrive(out.bytes);
  TakeLineEnds();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying) << "the identity waits for the tick";
  Tick();
  ASSERT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  EXPECT_TRUE(form_->Run().AnswerPaced);
  EXPECT_EQ(Count(TraceText(), "===== PACE=answer! Antworttakt\n"), 1) << TraceText();

  // From here on: no tick at all. The clock stands still and the tick counter with it.
  const std::uint32_t now = clock_.now;
  const int ticks = form_->Run().TickCounter;
  const int exchanges = RunOnAnswers();
  EXPECT_GT(exchanges, 20) << TraceText();
  EXPECT_EQ(clock_.now, now);
  EXPECT_EQ(form_->Run().TickCounter, ticks);
  EXPECT_EQ(form_->Run().ReadAllStep, 0);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
  EXPECT_EQ(form_->EditStatusBar->Text(), "Done");
  EXPECT_FALSE(Has(TraceText(), "PACE=tick")) << TraceText();
  // A line whose end has not come yet waits; its end brings it in.
  form_->ButtonLsVol_R->Click();
  ASSERT_EQ(Sent(), "c 67 33\r\n");
  Arrive("r 0 0A05");
  TakeLineEnds();
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  Arrive(" 0111\r\n");
  EXPECT_EQ(TakeLineEnds(), 1);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 0A05 0111\n"));
  // With the tick pacing a raised line end takes nothing: the tick does.
  Pace(false);
  Build();
  settingsFile_.clear();
  UseHandset("vyx");
  WakeAndIdentify();
  EXPECT_FALSE(form_->Run().AnswerPaced);
  const std::string firmware = Sent();
  ASSERT_EQ(firmware, "c 1b\r\n");
  for (const kavo::sim::Emission& out : model_->ReceiveBytes(firmware)) Arrive(out.bytes);
  TakeLineEnds();
  EXPECT_EQ(Sent(), "") << "tick pacing: the firmware answer waits for the tick";
  Tick();
  EXPECT_EQ(Sent(), "c 254\r\n");
}

// The same handset read all, changed, written all and read back: with either pacing the
// same commands go out in the same order, the editors show the same (the configuration
// document) and the handset holds the same.
TEST_F(AnswerPacing, EitherPacingSendsTheSameCommandsAndLeavesTheSameEditorsAndHandset) {
  struct TOutcome {
    std::vector<std::string> commands;
    std::string document, handset;
  };
  const auto run = [this](bool answer) {
    Build();
    Pace(answer);
    commands_.clear();
    WakeAndIdentify();
    const auto settle = [&] {
      if (answer) return RunOnAnswers() > 0;
      Deliver();
      return Settle() > 0;
    };
    EXPECT_TRUE(settle()) << TraceText();
    form_->EditPin->SetText("4711");
    form_->EditRangeAl->SetText("77");
    form_->ScrollBarLSVol->SetPosition(5);
    form_->ComboBoxRingType->SetItemIndex(3);
    form_->ButtonGroupRing_W->SetEnabled(true);
    form_->ButtonAll_W->Click();
    EXPECT_TRUE(settle()) << TraceText();
    form_->ButtonAll_R->Click();
    EXPECT_TRUE(settle()) << TraceText();
    EXPECT_EQ(form_->Run().AnswerPaced, answer);
    TOutcome outcome;
    for (const std::string& command : commands_) {
      if (!command.empty()) outcome.commands.push_back(command);
    }
    const std::string file = (dir_.Path() / (answer ? "answer.xml" : "tick.xml")).string();
    EXPECT_EQ(form_->ConfigFiles().Save(file), XML_OK);
    std::ifstream in(file);
    outcome.document.assign(std::istreambuf_iterator<char>(in), {});
    outcome.handset = HandsetState();
    return outcome;
  };
  const TOutcome ticked = run(false);
  const TOutcome paced = run(true);
  ASSERT_GT(ticked.commands.size(), 40u);
  EXPECT_EQ(paced.commands, ticked.commands);
  ASSERT_FALSE(ticked.document.empty());
  EXPECT_EQ(paced.document, ticked.document);
  EXPECT_EQ(paced.handset, ticked.handset);
  EXPECT_TRUE(Has(ticked.handset, "4711")) << ticked.handset;
}

// What sets an answer-paced connection back to the tick. Each case starts on a
// connected, idle, answer-paced window, starts its run and brings its fault about.
struct FallbackCase {
  const char* name;
  const char* why;  ///< the reason the trace gives in brackets
  bool write;       ///< write all (else read all)
  std::function<void(AnswerPacing&, kavo::sim::HandsetModel&)> arm;
  bool runGoesOn;   ///< the run ends done; else the connection is lost (time-out)
};

class AnswerPacingFallback : public AnswerPacing,
                             public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(AnswerPacingFallback, SetsTheConnectionBackToTheTickSaysWhyAndTheRunGoesOn) {
  const FallbackCase& c = GetParam();
  ConnectOnAnswers();
  if (c.write) {
    form_->EditPin->SetText("4711");
    form_->EditRangeAl->SetText("77");
    form_->ScrollBarLSVol->SetPosition(5);
  }
  const std::string before = HandsetState();
  commands_.clear();
  (c.write ? form_->ButtonAll_W : form_->ButtonAll_R)->Click();
  c.arm(*this, *model_);
  // Answer-paced until the fault: then the trace says why, once.
  for (int n = 0; n < 60 && form_->Run().AnswerPaced; ++n) {
    Exchange();
    if (form_->Run().AnswerPaced) Tick();  // a time-out needs the ticks
  }
  ASSERT_FALSE(form_->Run().AnswerPaced) << TraceText();
  EXPECT_EQ(Count(TraceText(), "===== PACE=tick! "), 1) << TraceText();
  EXPECT_TRUE(Has(TraceText(), std::string("===== PACE=tick! Tick wieder (") + c.why + ")\n"))
      << TraceText();
  if (!c.runGoesOn) {
    // No usable answer comes: the handset is lost after the time-out, and the
    // connection ends.
    for (int i = 0; i < 60 && form_->State().LinkState == TLinkState::AwaitingAnswer; ++i) Tick();
    EXPECT_TRUE(Has(TraceText(), "===== TIMEOUT!\n"));
    EXPECT_NE(form_->State().LinkState, TLinkState::Ready);
    EXPECT_NE(form_->State().LinkState, TLinkState::AwaitingAnswer);
    return;
  }
  // The rest of the connection goes at the tick: a raised line end takes nothing.
  if (form_->State().LinkState == TLinkState::AwaitingAnswer && !commands_.empty()) {
    const std::string pending = Sent();
    if (!pending.empty()) {
      commands_.push_back(pending);
      for (const kavo::sim::Emission& out : model_->ReceiveBytes(pending)) Arrive(out.bytes);
      TakeLineEnds();
      EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer) << "the tick takes it";
    }
  }
  Deliver();
  ASSERT_GT(Settle(), 0) << TraceText();
  EXPECT_FALSE(form_->Run().AnswerPaced);
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime) << form_->EditStatusBar->Text();
  // From where it was: the run did not start again, and no write went out twice
  // except the one the handset refused to carry out ("= ?").
  std::map<std::string, int> writes;
  int identityReads = 0;
  for (const std::string& command : commands_) {
    if (command == "c 34\r\n") ++identityReads;
    if (command.rfind("c 66 ", 0) == 0 || command.rfind("c 101 ", 0) == 0) ++writes[command];
  }
  // The read all's first read, asked again once where the handset did not understand it.
  const bool askedAgain = std::string(c.why) == "= ?";
  EXPECT_EQ(identityReads, c.write ? 0 : askedAgain ? 2 : 1) << "the run began once";
  for (const auto& [command, times] : writes) {
    EXPECT_EQ(times, std::string(c.why) == "= ?" ? times : 1) << command;
    EXPECT_LE(times, 2) << command;
  }
  if (c.write) {
    EXPECT_FALSE(writes.empty());
    EXPECT_NE(HandsetState(), before);
    EXPECT_TRUE(Has(HandsetState(), "4711")) << HandsetState();
  } else {
    EXPECT_EQ(HandsetState(), before) << "a read changes nothing";
  }
}

const FallbackCase kFallbacks[] = {
    {"not_understood_in_read_all", "= ?", false,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().unknown_answers = 1; }, true},
    {"not_understood_in_write_all", "= ?", true,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().unknown_answers = 1; }, true},
    {"stray_line_in_read_all", "an answer that came before the command", false,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().stray_lines = 1; }, true},
    {"duplicated_answer_in_write_all", "an answer that came before the command", true,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().duplicated_answers = 1; }, true},
    // A line of the wrong form in place of the answer: asked again.
    {"noise_in_place_of_an_answer", "not the form of the awaited answer", false,
     [](AnswerPacing& t, kavo::sim::HandsetModel&) {
       ASSERT_EQ(t.TakeSent(), "c 34\r\n");
       t.ArriveBytes("r 0 zz\r\n");
     },
     true},
    {"noise_before_an_answer", "no answer", true,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().garbage_answers = 1; }, false},
    {"handset_falls_silent", "TIMEOUT", false,
     [](AnswerPacing&, kavo::sim::HandsetModel& m) { m.Faults().silent_after = 3; }, false},
};
INSTANTIATE_TEST_SUITE_P(Faults, AnswerPacingFallback, ::testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

// A handset reset that the handset does not answer: after two seconds of ticks the
// identity is read again (TIMEOUT_RESET), and the connection stays on the tick.
TEST_F(AnswerPacing, TheResetTimeOutSetsTheConnectionBackToTheTick) {
  ConnectOnAnswers();
  form_->Link().SendWithState("{'c 126 1 0 0'0dh 0ah}", TAnswerHandler::HandsetReset);
  ASSERT_EQ(Sent(), "c 126 1 0 0\r\n");
  for (int i = 0; i < 19; ++i) Tick();
  EXPECT_TRUE(form_->Run().AnswerPaced) << "nineteen ticks are no time-out";
  Tick();
  EXPECT_FALSE(form_->Run().AnswerPaced);
  EXPECT_TRUE(Has(TraceText(), "===== TIMEOUT_RESET!\n"));
  EXPECT_TRUE(Has(TraceText(), "===== PACE=tick! Tick wieder (TIMEOUT_RESET)\n")) << TraceText();
  const std::string identity = Sent();
  ASSERT_EQ(identity, "c 34\r\n");
  for (const kavo::sim::Emission& out : model_->ReceiveBytes(identity)) Arrive(out.bytes);
  TakeLineEnds();
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer) << "the tick takes it";
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  // A new connection is answer-paced again after its identification.
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());  // goodbye
  Deliver();
  Tick(3);
  ASSERT_EQ(form_->State().LinkState, TLinkState::Disconnected) << TraceText();
  WakeAndIdentify();
  EXPECT_TRUE(form_->Run().AnswerPaced);
}

}  // namespace
