#pragma once
// The main menu and its items. Items are components of the form (in component
// order) and form a tree below the menu.

#include <string>
#include <vector>

#include "controls/component.h"

class TMenuItem;

/// Shared by the menu and its items: an ordered list of child items.
class TMenuItemList {
public:
  int ItemCount() const { return static_cast<int>(items_.size()); }
  /// The i-th child item, nullptr when out of range.
  TMenuItem* Items(int i) const;
  const std::vector<TMenuItem*>& ItemList() const { return items_; }

protected:
  ~TMenuItemList() = default;

private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
};

/// The window's menu bar; its items are the top-level menus.
class TMainMenu : public TComponent, public TMenuItemList {
public:
  explicit TMainMenu(TComponent* owner, std::string name = "");
  ~TMainMenu() override;
};

/// A menu or menu command. A radio item checked by program clears the checked
/// state of the radio items with the same GroupIndex under the same parent.
class TMenuItem : public TComponent, public TMenuItemList {
public:
  /// parent is the main menu (a top-level menu) or another item (a sub-item).
  TMenuItem(TComponent* owner, std::string name, TMainMenu* parent);
  TMenuItem(TComponent* owner, std::string name, TMenuItem* parent);
  ~TMenuItem() override;

  /// The menu or item this item belongs to (nullptr if it was left alone).
  TComponent* Parent() const { return parent_; }
  TMenuItem* ParentItem() const;
  TMainMenu* ParentMenu() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  /// Shortcut text as the menu shows it, e.g. "Ctrl+T" ("" for none).
  const std::string& ShortCut() const { return shortCut_; }
  void SetShortCut(const std::string& text) { shortCut_ = text; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  bool Checked() const { return checked_; }
  /// Sets the check mark by program; runs no handler. See the class note for radio items.
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool radio) { radioItem_ = radio; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { groupIndex_ = index; }
  /// With AutoCheck a click toggles the check mark (a radio item: checks it) before OnClick.
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool autoCheck) { autoCheck_ = autoCheck; }

  /// Usable: enabled and visible, and every parent item too.
  bool IsUsable() const;
  /// A click by program: runs OnClick.
  void Click();
  /// The technician picks the item (or opens a menu that has sub-items, which runs
  /// its OnClick too). Nothing when not usable; returns true otherwise.
  bool UserClick();

  TNotifyEvent OnClick;

private:
  friend class TMainMenu;
  void Attach(TComponent* parent, TMenuItemList* list);
  void Detach();

  TComponent* parent_ = nullptr;
  TMenuItemList* parentList_ = nullptr;
  std::string caption_;
  std::string hint_;
  std::string shortCut_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool autoCheck_ = false;
};
