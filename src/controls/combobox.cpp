/*
 * Holds the entries and a selection that is either -1 or a valid position, which is why replacing
 * or clearing the list resets it. Of the methods here, only UserSelect runs OnChange.
 */
#include "controls/combobox.h"

TComboBox::TComboBox(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::ComboBox, owner, std::move(name), parent) {
  SetColor(clWindow);
}

std::string TComboBox::Item(int i) const {
  // Also serves Text(), whose index is -1 without a selection.
  if (i < 0 || i >= ItemCount()) return std::string();
  return items_[static_cast<std::size_t>(i)];
}

int TComboBox::AddItem(const std::string& text) {
  items_.push_back(text);
  return ItemCount() - 1;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  items_ = items;
  itemIndex_ = -1;
}

void TComboBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
}

void TComboBox::SetItemIndex(int index) {
  // With three entries, 2 is kept, while 3 becomes -1.
  itemIndex_ = index >= 0 && index < ItemCount() ? index : -1;
}

bool TComboBox::UserSelect(int index) {
  if (!IsUsable() || index < 0 || index >= ItemCount() || index == itemIndex_) return false;
  itemIndex_ = index;
  FireEvent(OnChange, this);
  return true;
}
