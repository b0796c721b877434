// Random answer lines for every answer handler of a connected window (fake time, no
// port, no thread): no crash, no read past a line, no sanitizer report.
//
// Input: records of one handler byte (taken modulo 40, 998 and 999 for 0xFE and 0xFF)
// and the bytes of a line up to the next 0x00; each line goes through the tick as the
// handset's answer, with CR LF appended.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/form_main.h"
#include "dialogue/clock.h"
#include "serial/my_api.h"
#include "values/vartype.h"

namespace {

class FakeClock : public IClock {
public:
  std::uint32_t now = 1000;
  std::uint32_t TickCount() override { return now; }
  void Wait(unsigned ms) override { now += ms; }
};

struct Window {
  FakeClock clock;
  std::unique_ptr<TFormMain> form;

  Window() {
    TFormMain::TStartContext start;
    start.arguments = {"ADVANCED"};
    start.clock = &clock;
    form = std::make_unique<TFormMain>(nullptr, start);
    form->Connection().ListPorts = [] { return std::vector<std::string>{"ttyUSB0(Silabser0)"}; };
    form->Link().StartWorker = [](CMyLoader&, const std::string&) { return true; };
  }

  void Tick() {
    clock.now += 100;
    form->TimerTick->OnTimer(form->TimerTick);
  }
  void Drop() {
    CMyApi* mailbox = form->Link().Mailbox();
    if (!mailbox) return;
    CVartype command;
    std::uint32_t pacing = 0;
    mailbox->TakeCommand(command, pacing);
  }
  // Back to a connected, idle window whatever the last input did.
  void Connect() {
    if (!form->Link().IsOpen()) {
      form->UserShow();
      if (!form->SpeedButtonStart->Down()) form->SpeedButtonStart->UserClick();
      for (int i = 0; i < 14 && form->Link().Mailbox(); ++i) {
        Tick();
        Drop();
      }
    }
    auto& state = form->State();
    state.LinkState = TLinkState::Ready;
  }
};

Window& TheWindow() {
  static Window window;
  return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Window& window = TheWindow();
  window.Connect();
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t pick = data[i++];
    std::string line;
    while (i < size && data[i] != 0) line.push_back(static_cast<char>(data[i++]));
    ++i;  // the separator
    CMyApi* mailbox = window.form->Link().Mailbox();
    if (!mailbox) break;
    window.form->Run().AnswerHandler = static_cast<TAnswerHandler>(
        pick == 0xFE ? 998 : pick == 0xFF ? 999 : pick % 40);
    window.form->State().LinkState = TLinkState::AwaitingAnswer;
    for (char c : line + "\r\n") mailbox->PushReceivedByte(static_cast<std::uint8_t>(c));
    window.Tick();
    window.Drop();
  }
  return 0;
}
