/*
 * Links menu items into a tree and handles their check marks and clicks. Each link is held twice,
 * as the parent's list entry and the item's parent pointers, and Attach and Detach change both
 * sides together. The lists hold plain pointers and own nothing, so the destructors must undo the
 * links.
 */
#include "controls/menu.h"

#include <algorithm>

TMenuItem* TMenuItemList::Items(int i) const {
  if (i < 0 || i >= ItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(i)];
}

TMainMenu::TMainMenu(TComponent* owner, std::string name)
    : TComponent(TComponentKind::MainMenu, owner, std::move(name)) {}

TMainMenu::~TMainMenu() {
  // Items outlive the menu when they are owned elsewhere: leave them without a parent.
  while (ItemCount() > 0) Items(ItemCount() - 1)->Detach();
}

TMenuItem::TMenuItem(TComponent* owner, std::string name, TMainMenu* parent)
    : TComponent(TComponentKind::MenuItem, owner, std::move(name)) {
  if (parent) Attach(parent, parent);
}

TMenuItem::TMenuItem(TComponent* owner, std::string name, TMenuItem* parent)
    : TComponent(TComponentKind::MenuItem, owner, std::move(name)) {
  if (parent) Attach(parent, parent);
}

// Children are detached first so none keeps a pointer to this item, then the item leaves its own
// parent's list. Each Detach shortens the list, which ends the loop.
TMenuItem::~TMenuItem() {
  while (ItemCount() > 0) Items(ItemCount() - 1)->Detach();
  Detach();
}

// Both arguments are the same object seen through its two base classes: parent tells its kind,
// list holds the children.
void TMenuItem::Attach(TComponent* parent, TMenuItemList* list) {
  parent_ = parent;
  parentList_ = list;
  list->items_.push_back(this);
}

void TMenuItem::Detach() {
  if (parentList_) {
    auto& list = parentList_->items_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = nullptr;
  parentList_ = nullptr;
}

TMenuItem* TMenuItem::ParentItem() const {
  return parent_ && parent_->Kind() == TComponentKind::MenuItem ? static_cast<TMenuItem*>(parent_)
                                                                : nullptr;
}

TMainMenu* TMenuItem::ParentMenu() const {
  return parent_ && parent_->Kind() == TComponentKind::MainMenu ? static_cast<TMainMenu*>(parent_)
                                                                : nullptr;
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  // Clearing a mark leaves the siblings alone, so a radio group may end up with none checked.
  if (!checked || !radioItem_ || !parentList_) return;
  for (TMenuItem* other : parentList_->items_) {
    if (other != this && other->radioItem_ && other->groupIndex_ == groupIndex_) {
      other->checked_ = false;
    }
  }
}

bool TMenuItem::IsUsable() const {
  // The walk ends at a top-level item, because ParentItem gives nullptr when the parent is the
  // main menu.
  for (const TMenuItem* item = this; item; item = item->ParentItem()) {
    if (!item->enabled_ || !item->visible_) return false;
  }
  return true;
}

void TMenuItem::Click() { FireEvent(OnClick, this); }

bool TMenuItem::UserClick() {
  if (!IsUsable()) return false;
  // A radio item stays checked when clicked again. The mark is set before Click, so OnClick
  // already sees the new state.
  if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
  Click();
  return true;
}
