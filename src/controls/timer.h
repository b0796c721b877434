#pragma once
// The window timer. The view owns the real clock and calls Tick() every Interval
// milliseconds while the timer is enabled. A timer may also name a wake handle (a
// readable file descriptor, raised from another thread): the view calls Wake() when
// it is raised, between ticks.

#include <string>

#include "controls/component.h"

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner, std::string name = "");

  /// Period in milliseconds (values below 1 are stored as 1).
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds) { interval_ = milliseconds < 1 ? 1 : milliseconds; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  /// One period has passed: runs OnTimer when enabled. A tick arriving while
  /// OnTimer still runs is dropped (timer events never nest). Returns true when
  /// OnTimer ran.
  bool Tick();

  /// The handle the view watches for Wake(); -1 = none. Its owner lowers it (OnWake).
  int WakeHandle() const { return wakeHandle_; }
  void SetWakeHandle(int handle) { wakeHandle_ = handle; }
  /// The wake handle was raised: runs OnWake when enabled, and not inside OnTimer or
  /// OnWake (they never nest). Returns true when OnWake ran.
  bool Wake();

  TNotifyEvent OnTimer;
  TNotifyEvent OnWake;

private:
  bool Fire(const TNotifyEvent& event);

  int interval_ = 1000;
  bool enabled_ = true;
  bool inTick_ = false;
  int wakeHandle_ = -1;
};
