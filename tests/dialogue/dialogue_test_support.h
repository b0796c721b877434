// A window whose dialogue runs on fake time and on the mailbox alone: no worker
// thread, no port. The test plays the handset: it takes the command the dialogue
// posted and pushes the handset's answer bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "dialogue/clock.h"
#include "serial/my_api.h"
#include "values/vartype.h"

namespace dialoguetest {

/// Time that moves only when the program waits or the test says so.
class FakeClock : public IClock {
public:
  std::uint32_t now = 100000;
  std::vector<unsigned> waits;
  std::uint32_t TickCount() override { return now; }
  void Wait(unsigned ms) override {
    waits.push_back(ms);
    now += ms;
  }
};

/// Texts of the language file the tests use, one per status key they look at.
inline const char* kTexts =
    "<labelTitel>Programmer</labelTitel><labelTAGnr>Handset</labelTAGnr>"
    "<labelStatus2>Start-up report</labelStatus2><labelStatus3>Closing</labelStatus3>"
    "<labelStatus4>Handset lost</labelStatus4><labelStatus5>Reconnect</labelStatus5>"
    "<labelStatus6>Handset left</labelStatus6><labelStatus7>Connected</labelStatus7>"
    "<labelStatus10>r2 error</labelStatus10><labelStatus11>Again</labelStatus11>"
    "<labelStatus12>Connecting</labelStatus12><labelStatus13>Disconnected</labelStatus13>"
    "<labelStatus14>Done</labelStatus14><labelStatus15>Waiting</labelStatus15>"
    "<labelStatus18>No answer</labelStatus18><labelStatus19>Cradle found</labelStatus19>"
    "<labelStatus20>No cradle</labelStatus20><labelStatus21>Plug the cradle in</labelStatus21>"
    "<SpeedButtonStart>Connect</SpeedButtonStart>"
    "<labelPortMissing>Plug %1 in</labelPortMissing><labelPortOther>Cannot open %1: %2</labelPortOther>";

class DialogueTest : public ::testing::Test {
protected:
  void Build(const std::vector<std::string>& arguments = {"ADVANCED"}) {
    dir_.Write("languages.xml", apptest::LanguageFile({{"DE", kTexts}}));
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.clock = &clock_;
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().ListPorts = [this] { return ports_; };
    if (realWorker_) return;
    form_->Link().StartWorker = [this](CMyLoader&, const std::string& port) {
      startedOn_.push_back(port);
      return workerStarts_;
    };
  }
  void SetUp() override { Build(); }

  /// Runs n ticks of the 100 ms timer.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.now += 100;
      form_->TimerTick->OnTimer(form_->TimerTick);
    }
  }
  /// The command the dialogue posted (its bytes), "" when none is pending.
  std::string Sent() {
    CMyApi* mailbox = form_->Link().Mailbox();
    if (!mailbox) return "";
    CVartype command;
    std::uint32_t pacing = 0;
    if (!mailbox->TakeCommand(command, pacing)) return "";
    const auto* data = static_cast<const char*>(command.Value()->RawData());
    return std::string(data, command.Value()->RawSize());
  }
  /// The handset's answer bytes arrive.
  void Answer(const std::string& bytes) {
    ASSERT_NE(form_->Link().Mailbox(), nullptr) << "port closed";
    for (char c : bytes) form_->Link().Mailbox()->PushReceivedByte(static_cast<std::uint8_t>(c));
  }
  /// Press the start button, type the wake-up and answer it: Identifying, "c 34" sent.
  void WakeUp() {
    form_->UserShow();
    ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
    std::string typed;
    for (int i = 0; i < 12; ++i) {
      Tick();
      typed += Sent();
    }
    ASSERT_EQ(typed, "  C 3\r\n");
    Answer("r 0\r\n");
    Tick(2);  // TIMEOUT_PRE, then the answer
    ASSERT_EQ(form_->State().LinkState, TLinkState::Identifying);
    ASSERT_EQ(Sent(), "c 34\r\n");
  }
  /// WakeUp, then the handset names itself: Ready.
  void Connect(const std::string& serialHex = "004D2") {
    WakeUp();
    Answer("r 0 00C5A" + serialHex + "\r\n");
    Tick();
    ASSERT_EQ(form_->State().LinkState, TLinkState::Ready);
  }
  std::string TraceText() const { return form_->RichEditDebug->Text(); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  FakeClock clock_;
  std::vector<std::string> ports_{"ttyS0(serial8250)", "ttyUSB0(Silabser0)",
                                  "ttyUSB1(Silabser1)", "ttyACM0(USBSER000)"};
  std::vector<std::string> startedOn_;
  bool workerStarts_ = true;
  bool realWorker_ = false;  // the engine's own worker on a real port
  std::unique_ptr<TFormMain> form_;
};

}  // namespace dialoguetest
