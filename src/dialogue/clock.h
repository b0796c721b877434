// The clock seam: the system's millisecond count and the blocking waits of the
// dialogue (200, 500, 1000, 2000 and 5000 ms). The program runs on the steady clock;
// the window lets a wait repaint without taking input; tests run on fake time.
#pragma once

#include <cstdint>

class IClock {
public:
  virtual ~IClock() = default;
  /// The system's millisecond count since some fixed start; it wraps after 2^32 ms.
  virtual std::uint32_t TickCount() = 0;
  /// Blocks the window thread for ms milliseconds: no tick runs and no input is taken.
  virtual void Wait(unsigned ms) = 0;
};

/// The monotonic clock of the machine; Wait sleeps.
class TSteadyClock : public IClock {
public:
  std::uint32_t TickCount() override;
  void Wait(unsigned ms) override;
};
