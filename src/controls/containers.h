#pragma once
// Controls that hold other controls: the form, panels, group boxes, and the page
// control with its pages.

#include <string>

#include "controls/control.h"

class TOpenDialog;

/// Asked by the open and save dialogs to show themselves. The window layer provides
/// it (Qt file dialogs; tests script the answers). It fills the dialog's FileName
/// (and FilterIndex) and returns true when the technician chose a file.
class IFileDialogProvider {
public:
  virtual ~IFileDialogProvider() = default;
  virtual bool RunFileDialog(TOpenDialog& dialog) = 0;
};

/// Where the window appears when it is first shown.
enum class TPosition { poDesigned, poScreenCenter };

/// A top-level window. Its caption is the window title; it owns its components.
class TForm : public TControl {
public:
  explicit TForm(TComponent* owner = nullptr, std::string name = "");

  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientSize(int width, int height);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }

  /// The dialogs owned by this form ask this provider unless they have their own.
  IFileDialogProvider* FileDialogProvider() const { return fileDialogs_; }
  void SetFileDialogProvider(IFileDialogProvider* provider) { fileDialogs_ = provider; }

  /// Runs OnShow (the view calls it once the window is on the screen).
  void UserShow();
  /// A close request (window close button, or Close() by program): asks
  /// OnCloseQuery; when it allows, runs OnClose and marks the form closed.
  /// Returns true when the form is now closed.
  bool UserClose();
  bool Close() { return UserClose(); }
  /// True once a close request went through; the view then ends the program.
  bool Closed() const { return closed_; }

  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnClose;

protected:
  TForm(TComponentKind kind, TComponent* owner, std::string name);

private:
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  TPosition position_ = TPosition::poDesigned;
  IFileDialogProvider* fileDialogs_ = nullptr;
  bool closed_ = false;
};

/// A plain container (for example the status-line panel).
class TPanel : public TControl {
public:
  explicit TPanel(TComponent* owner, std::string name = "", TControl* parent = nullptr);
};

/// A framed, captioned container. Disabling or hiding it makes its controls unusable.
class TGroupBox : public TControl {
public:
  explicit TGroupBox(TComponent* owner, std::string name = "", TControl* parent = nullptr);
};

class TTabSheet;

/// A tabbed set of pages. Its pages are its TTabSheet children, in tab order.
class TPageControl : public TControl {
public:
  explicit TPageControl(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  int PageCount() const;
  /// The i-th page in tab order, nullptr when out of range.
  TTabSheet* Pages(int i) const;
  /// Index of a page of this control in tab order, -1 otherwise.
  int IndexOfPage(const TTabSheet* page) const;

  /// The page shown. The first page added becomes active; when the active page's
  /// tab is hidden, the next page with a visible tab (else the previous one, else
  /// none) becomes active, as the tab bar would do.
  TTabSheet* ActivePage() const { return active_; }
  /// Shows a page by program (any own page, even one whose tab is hidden; nullptr
  /// shows none). Does not run OnChange. Pages of other controls are refused.
  bool SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return IndexOfPage(active_); }
  bool SetActivePageIndex(int index);

  /// The technician clicks a tab: allowed when the page control is usable and the
  /// page's tab is visible; runs OnChange when the page changes. Returns true then.
  bool UserSelectPage(TTabSheet* page);
  bool UserSelectPage(int index) { return UserSelectPage(Pages(index)); }

  TNotifyEvent OnChange;

protected:
  void ChildAdded(TControl* child) override;
  void ChildRemoved(TControl* child) override;

private:
  friend class TTabSheet;
  void TabHidden(TTabSheet* page);
  void TabShown(TTabSheet* page);

  TTabSheet* active_ = nullptr;
};

/// One page of a page control. Its controls are usable only while it is the
/// active page and enabled.
class TTabSheet : public TControl {
public:
  /// A page belongs to its page control from the start (its parent).
  explicit TTabSheet(TComponent* owner, std::string name = "", TPageControl* pageControl = nullptr);

  /// The page control holding this page, nullptr if the parent is none or another kind.
  TPageControl* PageControl() const;
  /// Position in the page control's tab order, -1 without one.
  int PageIndex() const;

  /// Whether the page's tab shows in the tab bar.
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);

protected:
  bool ShowsItself() const override;

private:
  bool tabVisible_ = true;
};
