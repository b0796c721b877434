/*
 * Runs the tick and wake handlers through one shared gate, so neither starts while the other runs;
 * the flag is cleared even if a handler throws.
 */
#include "controls/timer.h"

TTimer::TTimer(TComponent* owner, std::string name)
    : TComponent(TComponentKind::Timer, owner, std::move(name)) {}

bool TTimer::Tick() { return Fire(OnTimer); }

bool TTimer::Wake() { return Fire(OnWake); }

bool TTimer::Fire(const TNotifyEvent& event) {
  if (!enabled_ || inTick_ || !event) return false;
  inTick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTick_};
  FireEvent(event, this);
  return true;
}
