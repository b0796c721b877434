// The window's clock: while the program waits (the dialogue's 200 ms to 5 s pauses),
// the window keeps repainting but takes no input and runs no tick, as a window whose
// thread is blocked would; it does not turn grey and unresponsive to the desktop.
#pragma once

#include <functional>

#include "dialogue/clock.h"

class TQtClock : public IClock {
public:
  std::uint32_t TickCount() override { return steady_.TickCount(); }
  void Wait(unsigned ms) override;
  /// Whether a wait is running: the window's timers skip their ticks meanwhile.
  bool Waiting() const { return waiting_; }
  /// Runs before each wait (the window brings itself up to date).
  std::function<void()> BeforeWait;

private:
  TSteadyClock steady_;
  bool waiting_ = false;
};
