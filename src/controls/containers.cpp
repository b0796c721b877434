/*
 * Implements the form's close sequence and keeps a page control's active page valid as pages join,
 * leave, hide or reappear. Pages are not listed separately: they are the TabSheet children in
 * ControlList order, so other children are skipped when counting or indexing. TTabSheet reports
 * tab changes to its page control, while joining and leaving arrive through ChildAdded and
 * ChildRemoved. The resulting active page decides, through ShowsItself, which page's controls are
 * usable.
 */
#include "controls/containers.h"

TForm::TForm(TComponent* owner, std::string name)
    : TForm(TComponentKind::Form, owner, std::move(name)) {}

TForm::TForm(TComponentKind kind, TComponent* owner, std::string name)
    : TControl(kind, owner, std::move(name), nullptr) {}

void TForm::SetClientSize(int width, int height) {
  clientWidth_ = width < 0 ? 0 : width;
  clientHeight_ = height < 0 ? 0 : height;
  // The bounds follow the clamped size, and the position is kept.
  SetBounds(Left(), Top(), clientWidth_, clientHeight_);
}

void TForm::UserShow() { FireEvent(OnShow, this); }

bool TForm::UserClose() {
  // Starts true so that a form without an OnCloseQuery handler can close.
  bool canClose = true;
  FireEvent(OnCloseQuery, this, canClose);
  if (!canClose) return false;
  FireEvent(OnClose, this);
  // Set after OnClose, whose handler therefore still sees Closed() as false on a first close.
  closed_ = true;
  return true;
}

TPanel::TPanel(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::Panel, owner, std::move(name), parent) {}

TGroupBox::TGroupBox(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::GroupBox, owner, std::move(name), parent) {}

TPageControl::TPageControl(TComponent* owner, std::string name, TControl* parent)
    : TControl(TComponentKind::PageControl, owner, std::move(name), parent) {}

int TPageControl::PageCount() const {
  int n = 0;
  for (const TControl* c : ControlList()) {
    if (c->Kind() == TComponentKind::TabSheet) ++n;
  }
  return n;
}

TTabSheet* TPageControl::Pages(int i) const {
  if (i < 0) return nullptr;
  for (TControl* c : ControlList()) {
    if (c->Kind() != TComponentKind::TabSheet) continue;
    // i counts down over pages only. With children panel, page A, page B, Pages(1) skips the
    // panel, drops i to 0 at A and returns B.
    if (i-- == 0) return static_cast<TTabSheet*>(c);
  }
  return nullptr;
}

int TPageControl::IndexOfPage(const TTabSheet* page) const {
  if (!page) return -1;
  int i = 0;
  for (const TControl* c : ControlList()) {
    if (c->Kind() != TComponentKind::TabSheet) continue;
    if (c == page) return i;
    ++i;
  }
  return -1;
}

bool TPageControl::SetActivePage(TTabSheet* page) {
  // nullptr passes this test and deselects.
  if (page && IndexOfPage(page) < 0) return false;
  active_ = page;
  return true;
}

bool TPageControl::SetActivePageIndex(int index) {
  // A negative index clears the active page, whereas one past the last page is refused and changes
  // nothing.
  if (index < 0) return SetActivePage(nullptr);
  TTabSheet* page = Pages(index);
  return page ? SetActivePage(page) : false;
}

bool TPageControl::UserSelectPage(TTabSheet* page) {
  if (!page || !IsUsable() || IndexOfPage(page) < 0 || !page->TabVisible()) return false;
  if (page == active_) return false;
  active_ = page;
  FireEvent(OnChange, this);
  return true;
}

void TPageControl::ChildAdded(TControl* child) {
  if (child->Kind() == TComponentKind::TabSheet && !active_) {
    active_ = static_cast<TTabSheet*>(child);
  }
}

void TPageControl::ChildRemoved(TControl* child) {
  // The child has already left ControlList, so the search cannot pick it again. It takes the first
  // page with a visible tab, without regard to where the removed page stood.
  if (child == active_) {
    active_ = nullptr;
    for (int i = 0; i < PageCount(); ++i) {
      if (Pages(i)->TabVisible()) {
        active_ = Pages(i);
        break;
      }
    }
  }
}

void TPageControl::TabHidden(TTabSheet* page) {
  if (page != active_) return;
  const int index = IndexOfPage(page);
  const int count = PageCount();
  // If page 1 of four is hidden, pages 2 and 3 are tried first, then page 0.
  for (int i = index + 1; i < count; ++i) {
    if (Pages(i)->TabVisible()) {
      active_ = Pages(i);
      return;
    }
  }
  for (int i = index - 1; i >= 0; --i) {
    if (Pages(i)->TabVisible()) {
      active_ = Pages(i);
      return;
    }
  }
  active_ = nullptr;
}

void TPageControl::TabShown(TTabSheet* page) {
  // Matters after every tab was hidden: the first to reappear becomes the shown page. Otherwise
  // the current page stays.
  if (!active_) active_ = page;
}

TTabSheet::TTabSheet(TComponent* owner, std::string name, TPageControl* pageControl)
    : TControl(TComponentKind::TabSheet, owner, std::move(name), nullptr) {
  // Joined here, once the page is complete, because the page control keeps it as a page.
  if (pageControl) SetParent(pageControl);
}

TPageControl* TTabSheet::PageControl() const {
  TControl* p = Parent();
  // SetParent accepts other kinds of control too, so the kind is checked before the cast.
  return p && p->Kind() == TComponentKind::PageControl ? static_cast<TPageControl*>(p) : nullptr;
}

int TTabSheet::PageIndex() const {
  const TPageControl* pc = PageControl();
  return pc ? pc->IndexOfPage(this) : -1;
}

void TTabSheet::SetTabVisible(bool visible) {
  if (visible == tabVisible_) return;
  // Stored before the page control is told, and kept even when there is none to tell.
  tabVisible_ = visible;
  if (TPageControl* pc = PageControl()) {
    if (visible) {
      pc->TabShown(this);
    } else {
      pc->TabHidden(this);
    }
  }
}

bool TTabSheet::ShowsItself() const {
  if (!Visible()) return false;
  const TPageControl* pc = PageControl();
  // Outside a page control, the page's own visibility alone decides.
  return !pc || pc->ActivePage() == this;
}
