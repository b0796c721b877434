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
#include "sim/handset_model.h"
#include "sim/handset_profile.h"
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
    "<labelPortMissing>Plug %1 in</labelPortMissing><labelPortOther>Cannot open %1: %2</labelPortOther>"
    "<labelFirmwareRejected>Firmware %1 refused</labelFirmwareRejected>";

class DialogueTest : public ::testing::Test {
protected:
  void Build(const std::vector<std::string>& arguments = {"ADVANCED"}) {
    dir_.Write("languages.xml", languageFile_.empty() ? apptest::LanguageFile({{"DE", kTexts}})
                                                      : languageFile_);
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.clock = &clock_;
    start.reviewWrites = reviewWrites_;
    start.backupFolder = backupFolder_;
    start.dataFolders = dataFolders_;
    start.settingsFile = settingsFile_;
    start.recordOperations = recordOperations_;
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().ListPorts = [this] { return ports_; };
    if (realWorker_) return;
    form_->Link().StartWorker = [this](CMyLoader&, const std::string& port) {
      startedOn_.push_back(port);
      return workerStarts_;
    };
  }
  void SetUp() override { Build(); }

  /// The handset that answers in Step() (and so in Connect()): the common model unless
  /// a test picks another profile.
  void UseHandset(const std::string& profile) {
    const kavo::sim::HandsetProfile* p = kavo::sim::FindProfile(profile);
    ASSERT_NE(p, nullptr) << profile;
    model_ = std::make_unique<kavo::sim::HandsetModel>(*p);
  }
  /// One tick, then the handset hears what was sent and answers at once.
  void Step() {
    if (!model_) UseHandset("vyx");
    Tick();
    const std::string sent = Sent();
    commands_.push_back(sent);
    if (sent.empty() || !form_->Link().Mailbox()) return;
    for (const kavo::sim::Emission& out : model_->ReceiveBytes(sent)) Answer(out.bytes);
  }
  /// Sends what the dialogue has posted to the handset (after a button click).
  void Deliver() {
    if (!model_) UseHandset("vyx");
    const std::string sent = Sent();
    commands_.push_back(sent);
    if (sent.empty() || !form_->Link().Mailbox()) return;
    for (const kavo::sim::Emission& out : model_->ReceiveBytes(sent)) Answer(out.bytes);
  }
  /// Steps until the link is Ready with no run, no chain and nothing sent; the number
  /// of ticks it took.
  int Settle(int limit = 300) {
    for (int tick = 1; tick <= limit; ++tick) {
      Step();
      const auto& s = form_->State();
      if (s.LinkState == TLinkState::Ready && !form_->Run().RunActive() && commands_.back().empty()) {
        return tick;
      }
    }
    ADD_FAILURE() << "the dialogue did not settle\n" << TraceText();
    return -1;
  }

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
  /// The handset names itself with this serial number; then the read-all run of the
  /// connection is answered by the handset model until it ends: Ready.
  void Identify(const std::string& serialHex) {
    if (!model_) UseHandset("vyx");
    model_->ReceiveBytes("  C 3\r\n");  // the model woke up with the dialogue's wake-up
    Answer("r 0 00C5A" + serialHex + "\r\n");
    Tick();
    ASSERT_NE(form_->State().LinkState, TLinkState::Identifying);
    ASSERT_EQ(form_->State().IdentifiedSerialNumber, std::stol(serialHex, nullptr, 16));
    Deliver();
    ASSERT_GT(Settle(), 0);
  }
  /// Connects through the handset model (the whole conversation, the identity
  /// included) and runs until the read-all run has ended; the ticks from the
  /// identification to the end of the run.
  int ConnectAndReadAll() {
    form_->UserShow();
    EXPECT_TRUE(form_->SpeedButtonStart->UserClick());
    int identifiedAt = -1;
    for (int tick = 0; tick < 300; ++tick) {
      Step();
      if (identifiedAt < 0 && form_->State().LinkState != TLinkState::Waking &&
          form_->State().LinkState != TLinkState::Identifying) {
        identifiedAt = tick;
      }
      if (identifiedAt >= 0 && form_->Run().ReadAllStep == 0 &&
          form_->State().LinkState == TLinkState::Ready && commands_.back().empty()) {
        return tick - identifiedAt;
      }
    }
    ADD_FAILURE() << "read all did not end\n" << TraceText();
    return -1;
  }
  /// WakeUp, then identification and the read-all run: Ready.
  void Connect(const std::string& serialHex = "004D2") {
    WakeUp();
    Identify(serialHex);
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
  // The window's review of write all (list, backup, read-back), as the program has it.
  bool reviewWrites_ = false;
  std::string backupFolder_;
  std::string settingsFile_;
  // The window records into the handset register its settings file names.
  bool recordOperations_ = false;
  std::vector<std::string> dataFolders_;
  std::string languageFile_;  // the bytes of languages.xml; "" = the small one above
  std::unique_ptr<kavo::sim::HandsetModel> model_;
  std::vector<std::string> commands_;
  std::unique_ptr<TFormMain> form_;
};

}  // namespace dialoguetest
