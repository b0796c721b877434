/*
 * Implements four clickable controls with two ways in: calls by program, which skip the usability
 * check, and UserClick, which returns false without effect unless IsUsable holds. State is stored
 * before OnClick fires, so a handler reads the new value. No group object exists; speed and radio
 * buttons find their fellows by scanning the parent's child list.
 */
#include "controls/buttons.h"

TButton::TButton(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::Button, owner, std::move(name), parent) {}

void TButton::Click() { FireEvent(OnClick, this); }

bool TButton::UserClick() {
  if (!IsUsable()) return false;
  Click();
  return true;
}

TSpeedButton::TSpeedButton(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::SpeedButton, owner, std::move(name), parent) {}

void TSpeedButton::SetGroupIndex(int index) {
  groupIndex_ = index;
  if (index == 0) down_ = false;
}

bool TSpeedButton::SetDown(bool down) {
  // Without a group down_ is already false, so a request to come up counts as met and a request to
  // go down fails.
  if (groupIndex_ == 0) return !down;
  if (down == down_) return true;
  if (!down && !allowAllUp_) return false;  // the down button of a group cannot come up alone
  down_ = down;
  if (down && Parent()) {
    for (TControl* c : Parent()->ControlList()) {
      // The Kind test is what makes the downcast below valid.
      if (c == this || c->Kind() != TComponentKind::SpeedButton) continue;
      auto* other = static_cast<TSpeedButton*>(c);
      // Written directly, because SetDown(false) would refuse on a button whose allowAllUp_ is
      // off.
      if (other->groupIndex_ == groupIndex_) other->down_ = false;
    }
  }
  return true;
}

void TSpeedButton::Click() { FireEvent(OnClick, this); }

bool TSpeedButton::UserClick() {
  if (!IsUsable()) return false;
  // The result is ignored: clicking a down button that may not come up leaves it down, yet OnClick
  // still runs.
  if (groupIndex_ != 0) SetDown(!down_);
  Click();
  return true;
}

TCheckBox::TCheckBox(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::CheckBox, owner, std::move(name), parent) {}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  FireEvent(OnClick, this);
}

bool TCheckBox::UserClick() {
  if (!IsUsable()) return false;
  checked_ = !checked_;
  FireEvent(OnClick, this);
  return true;
}

TRadioButton::TRadioButton(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::RadioButton, owner, std::move(name), parent) {}

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // Unchecking ends here, so a group can be left with no button checked.
  if (!checked) return;
  if (Parent()) {
    for (TControl* c : Parent()->ControlList()) {
      if (c != this && c->Kind() == TComponentKind::RadioButton) {
        static_cast<TRadioButton*>(c)->checked_ = false;
      }
    }
  }
  // Fired last, when the siblings are already cleared.
  FireEvent(OnClick, this);
}

bool TRadioButton::UserClick() {
  if (!IsUsable() || checked_) return false;
  SetChecked(true);
  return true;
}
