/*
 * Maintains the parent tree, which is separate from ownership: a parent never deletes its
 * children. Both directions of a link, parent_ and children_, change together here, and the
 * parent's ChildAdded or ChildRemoved runs once its list is up to date.
 */
#include "controls/control.h"

#include <algorithm>

TControl::TControl(TComponentKind kind, TComponent* owner, std::string name, TControl* parent)
    : TComponent(kind, owner, std::move(name)) {
  if (parent) SetParent(parent);
}

TControl::~TControl() {
  // Runs before ~TComponent deletes the owned components, so those that were children here no
  // longer refer to this control.
  for (TControl* child : children_) child->parent_ = nullptr;
  children_.clear();
  if (parent_) {
    TControl* old = parent_;
    parent_ = nullptr;
    auto& list = old->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    old->ChildRemoved(this);
  }
}

bool TControl::SetParent(TControl* parent) {
  // Returning early keeps the control's place among its siblings and triggers no callbacks.
  if (parent == parent_) return true;
  for (TControl* p = parent; p; p = p->parent_) {
    if (p == this) return false;  // would make a cycle
  }
  if (parent_) {
    TControl* old = parent_;
    parent_ = nullptr;
    auto& list = old->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // During this call the control has no parent and is in neither list.
    old->ChildRemoved(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->ChildAdded(this);
  }
  return true;
}

TControl* TControl::Controls(int i) const {
  if (i < 0 || i >= ControlCount()) return nullptr;
  return children_[static_cast<std::size_t>(i)];
}

bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->ShowsItself()) return false;
  }
  return true;
}

bool TControl::IsUsable() const {
  for (const TControl* c = this; c; c = c->parent_) {
    // One hidden or disabled ancestor is enough to make the control unusable.
    if (!c->ShowsItself() || !c->enabled_) return false;
  }
  return true;
}

void TControl::ChildAdded(TControl*) {}
void TControl::ChildRemoved(TControl*) {}
