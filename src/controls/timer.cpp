#include "controls/timer.h"

TTimer::TTimer(TComponent* owner, std::string name)
    : TComponent(TComponentKind::Timer, owner, std::move(name)) {}

bool TTimer::Tick() {
  if (!enabled_ || inTick_ || !OnTimer) return false;
  inTick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inTick_};
  FireEvent(OnTimer, this);
  return true;
}
