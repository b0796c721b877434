#pragma once
// The clickable controls: push button, toggle speed button, check box and radio button.

#include <string>

#include "controls/control.h"

/// A push button. Write buttons' Enabled state is the write marker of their setting.
class TButton : public TControl {
public:
  explicit TButton(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  /// A click by program: runs OnClick whatever the state (as the platform's Click).
  void Click();
  /// The technician clicks: runs OnClick when the button is usable; returns true then.
  bool UserClick();

  TNotifyEvent OnClick;
};

/// Where a speed button draws its picture relative to its caption.
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

/// A flat button that can stay down. With GroupIndex 0 it never stays down; with a
/// group it toggles, and the down button of a group releases the others of that
/// group with the same parent. AllowAllUp lets the last down button come up.
class TSpeedButton : public TControl {
public:
  explicit TSpeedButton(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  int GroupIndex() const { return groupIndex_; }
  /// A group index of 0 also releases the button.
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
  bool Down() const { return down_; }
  /// Sets the down state by program; runs no handler. Going down releases the
  /// others of the group; coming up is refused (returns false) when it is the down
  /// button of a group without AllowAllUp, and always ignored with GroupIndex 0.
  /// Returns true when the state is now the one asked for.
  bool SetDown(bool down);

  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout) { layout_ = layout; }
  /// Name of the picture shown on the button ("" for none).
  const std::string& GlyphName() const { return glyph_; }
  void SetGlyphName(const std::string& name) { glyph_ = name; }

  /// A click by program: runs OnClick only (the down state stays).
  void Click();
  /// The technician clicks: in a group the down state toggles (within the rules of
  /// SetDown), then OnClick runs. Nothing when not usable; returns true otherwise.
  bool UserClick();

  TNotifyEvent OnClick;

private:
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool down_ = false;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  std::string glyph_;
};

/// A check box. Its click handler is its change handler.
class TCheckBox : public TControl {
public:
  explicit TCheckBox(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  bool Checked() const { return checked_; }
  /// Sets the state by program; runs OnClick only when the state changes.
  void SetChecked(bool checked);
  /// The technician clicks: the state toggles and OnClick runs. Nothing when not
  /// usable; returns true otherwise.
  bool UserClick();

  TNotifyEvent OnClick;

private:
  bool checked_ = false;
};

/// A radio button. Its group is every radio button with the same parent control.
class TRadioButton : public TControl {
public:
  explicit TRadioButton(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  bool Checked() const { return checked_; }
  /// Checking by program (when not yet checked) unchecks the others of the group
  /// (without their handlers) and runs OnClick. Unchecking by program runs nothing.
  void SetChecked(bool checked);
  /// The technician clicks: an unchecked button becomes checked as by SetChecked(true);
  /// clicking the checked one changes nothing and runs nothing. Returns true when
  /// the button became checked.
  bool UserClick();

  TNotifyEvent OnClick;

private:
  bool checked_ = false;
};
