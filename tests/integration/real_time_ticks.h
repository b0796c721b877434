// Runs a headless window's 100 ms timer on the real clock, as the window's message
// loop does: a tick every 100 ms while the timer is enabled, and between the ticks the
// timer's wake handle (a line end of an answer-paced connection) taken as it comes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "app/form_main.h"
#include "serial/platform/wake_event.h"

/// Ticks form until done() or the limit; true when done.
inline bool RunTicksUntil(TFormMain& form, const std::function<bool()>& done,
                          std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + limit;
  auto nextTick = Clock::now() + std::chrono::milliseconds(100);
  while (Clock::now() < end) {
    if (done()) return true;
    const auto now = Clock::now();
    if (now < nextTick) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick - now);
      if (form.Run().AnswerPaced &&
          WaitUntilRaised(form.TimerTick->WakeHandle(), static_cast<unsigned>(left.count()))) {
        if (!form.TimerTick->Wake()) form.Link().ClearLineEnd();
        continue;
      }
      std::this_thread::sleep_until(nextTick);
    }
    if (form.TimerTick->Enabled()) form.TimerTick->OnTimer(form.TimerTick);
    nextTick = Clock::now() + std::chrono::milliseconds(100);
  }
  return done();
}
