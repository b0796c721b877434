/*
 * Keeps the scroll position inside its range. The setters all go through SetParams, which stores
 * the range, clamps the position and runs OnChange only if the position moved. User moves are
 * first rounded to a step.
 */
#include "controls/scrollbar.h"

TScrollBar::TScrollBar(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::ScrollBar, owner, std::move(name), parent) {}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  if (position < min_) position = min_;
  if (position > max_) position = max_;
  // The new range is already stored here, so a change of range alone is kept but runs no handler.
  if (position == position_) return;
  position_ = position;
  SetEnabled(true);
  FireEvent(OnChange, this);
}

void TScrollBar::SetPosition(int position) { SetParams(position, min_, max_); }

void TScrollBar::SetRange(int min, int max) { SetParams(position_, min, max); }

void TScrollBar::SetMin(int min) { SetParams(position_, min, max_ < min ? min : max_); }

void TScrollBar::SetMax(int max) { SetParams(position_, min_ > max ? max : min_, max); }

int TScrollBar::StepPosition(int position) const {
  if (position <= min_) return min_;
  if (position >= max_) return max_;
  const long long above = static_cast<long long>(position) - min_;
  // Adding half a step rounds to the nearest one: with Min 0, Max 10 and step 6, position 4 gives
  // 1 step and 6, while 9 gives 2 steps and 12, cut to 10. The wide type keeps the arithmetic from
  // overflowing on large ranges.
  const long long steps = (above + smallChange_ / 2) / smallChange_;
  long long stepped = min_ + steps * smallChange_;
  // The top of the range need not lie on a step: the step above it is Max itself.
  if (stepped > max_) stepped = max_;
  return static_cast<int>(stepped);
}

bool TScrollBar::UserScroll(int position) {
  if (!IsUsable()) return false;
  const int before = position_;
  SetPosition(StepPosition(position));
  // Compared after OnChange has run, so a handler that moves the bar back makes this false.
  return position_ != before;
}
