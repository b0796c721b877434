/*
 * Builds the label and the picture; a user click on a picture must pass the usability check, then
 * takes the same path as a program click.
 */
#include "controls/display.h"

TLabel::TLabel(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::Label, owner, std::move(name), parent) {}

TImage::TImage(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::Image, owner, std::move(name), parent) {}

void TImage::Click() { FireEvent(OnClick, this); }

bool TImage::UserClick() {
  if (!IsUsable()) return false;
  Click();
  return true;
}
