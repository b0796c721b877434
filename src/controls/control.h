#pragma once
// A visual control: a component with a parent control, a caption, a hint, and
// visible/enabled states. A control can be used by the technician only when it and
// every parent up to the form are visible and enabled (a page only while it is
// the page shown).

#include <string>
#include <vector>

#include "controls/component.h"

class TControl : public TComponent {
public:
  TControl(TComponentKind kind, TComponent* owner, std::string name, TControl* parent);
  /// Leaves the parent; the child controls stay alive without a parent.
  ~TControl() override;

  bool IsControl() const override { return true; }

  /// Parent control (form, panel, group box, page, page control), nullptr if none.
  TControl* Parent() const { return parent_; }
  /// Moves the control to a new parent (appended as its last child). A parent that
  /// is the control itself or one of its children is refused (returns false).
  bool SetParent(TControl* parent);
  /// Child controls in the order they were given this parent.
  int ControlCount() const { return static_cast<int>(children_.size()); }
  TControl* Controls(int i) const;
  const std::vector<TControl*>& ControlList() const { return children_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  /// Hint display: the hint pops up only while this is on.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool on) { showHint_ = on; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFontColor(TColor color) { font_.Color = color; }
  void SetFontSize(int points) { font_.Size = points; }
  void SetFontBold(bool bold) { font_.Bold = bold; }

  /// The write-review mark: the value shown differs from what the handset holds. The
  /// view frames a marked control and shows MarkHint ("handset: 60") as its tooltip
  /// in place of the hint.
  bool Marked() const { return marked_; }
  const std::string& MarkHint() const { return markHint_; }
  void SetMark(bool marked, const std::string& hint = "") {
    marked_ = marked;
    markHint_ = marked ? hint : std::string();
  }
  const TBounds& BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height) { bounds_ = {left, top, width, height}; }
  void SetBoundsRect(const TBounds& bounds) { bounds_ = bounds; }
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align) { align_ = align; }

  /// Shown on the screen: visible itself and every parent (a page only while it is
  /// the active page of its page control).
  bool IsShowing() const;
  /// Usable by the technician: showing, and enabled itself and every parent.
  bool IsUsable() const;

protected:
  /// Whether this control itself counts as shown (pages override: only the active one).
  virtual bool ShowsItself() const { return visible_; }
  /// Called on the new parent when a child joins it. The child may still be under
  /// construction: use only its kind and address, never cast it.
  virtual void ChildAdded(TControl* child);
  /// Called on the old parent when a child leaves it (re-parented or destroyed).
  virtual void ChildRemoved(TControl* child);

private:
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  std::string caption_;
  std::string hint_;
  bool showHint_ = false;
  bool marked_ = false;
  std::string markHint_;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clBtnFace;
  TFont font_;
  TBounds bounds_;
  TAlign align_ = TAlign::alNone;
};
