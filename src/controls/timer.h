#pragma once
// The window timer. The view owns the real clock and calls Tick() every Interval
// milliseconds while the timer is enabled.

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

  TNotifyEvent OnTimer;

private:
  int interval_ = 1000;
  bool enabled_ = true;
  bool inTick_ = false;
};
