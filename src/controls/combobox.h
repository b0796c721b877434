#pragma once
// The drop-down list: a fixed list of entries with one selected.

#include <string>
#include <vector>

#include "controls/control.h"

class TComboBox : public TControl {
public:
  explicit TComboBox(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  int ItemCount() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }
  /// The i-th entry, "" when out of range.
  std::string Item(int i) const;
  /// Appends an entry; returns its index. The selection stays.
  int AddItem(const std::string& text);
  /// Replaces all entries; nothing is selected afterwards.
  void SetItems(const std::vector<std::string>& items);
  /// Removes all entries; nothing is selected afterwards. Runs no handler.
  void Clear();

  /// Selected entry, -1 for none.
  int ItemIndex() const { return itemIndex_; }
  /// Selects by program; an index outside the list selects nothing. Runs no handler.
  void SetItemIndex(int index);
  /// The selected entry's text, "" when nothing is selected.
  std::string Text() const { return Item(itemIndex_); }

  /// Entries shown at once when the list drops down.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count) { dropDownCount_ = count < 1 ? 1 : count; }

  /// The technician picks an entry. Nothing when not usable or the index is out of
  /// range. Runs OnChange when the selection changed; returns true then.
  bool UserSelect(int index);

  TNotifyEvent OnChange;

private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  int dropDownCount_ = 8;
};
