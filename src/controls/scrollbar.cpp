#include "controls/scrollbar.h"

TScrollBar::TScrollBar(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::ScrollBar, owner, std::move(name), parent) {}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  if (position < min_) position = min_;
  if (position > max_) position = max_;
  if (position == position_) return;
  position_ = position;
  SetEnabled(true);
  FireEvent(OnChange, this);
}

void TScrollBar::SetPosition(int position) { SetParams(position, min_, max_); }

void TScrollBar::SetRange(int min, int max) { SetParams(position_, min, max); }

void TScrollBar::SetMin(int min) { SetParams(position_, min, max_ < min ? min : max_); }

void TScrollBar::SetMax(int max) { SetParams(position_, min_ > max ? max : min_, max); }

bool TScrollBar::UserScroll(int position) {
  if (!IsUsable()) return false;
  const int before = position_;
  SetPosition(position);
  return position_ != before;
}
