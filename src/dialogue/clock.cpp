/*
 * Takes milliseconds from the steady clock, which changes to the system time do not move, and
 * sleeps the calling thread to wait.
 */
#include "dialogue/clock.h"

#include <chrono>
#include <thread>

std::uint32_t TSteadyClock::TickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void TSteadyClock::Wait(unsigned ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
