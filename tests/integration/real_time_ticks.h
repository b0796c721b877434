// Runs a headless window's 100 ms timer on the real clock, as the window's message
// loop does: a tick every 100 ms while the timer is enabled.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "app/form_main.h"

/// Ticks form until done() or the limit; true when done.
inline bool RunTicksUntil(TFormMain& form, const std::function<bool()>& done,
                          std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (form.TimerTick->Enabled()) form.TimerTick->OnTimer(form.TimerTick);
  }
  return done();
}
