// The Qt window over a toolkit-free form: one Qt widget per component of the form, in
// component order. The form is the only state. The technician's input goes to the
// components through their User... entry points (as the technician's own action), and
// after every event the view brings each widget up to date from its component with the
// widget's signals blocked, so nothing the view shows is kept anywhere else.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QWidget;

class TQtView : public QMainWindow {
  Q_OBJECT

public:
  /// Builds the widgets of every component of form (the form must outlive the view).
  /// imageFolders are searched for "images/<picture name>.png" before the built-in
  /// artwork is used.
  explicit TQtView(TForm& form, std::vector<std::string> imageFolders = {},
                   QWidget* parent = nullptr);
  ~TQtView() override;

  TForm& Form() const { return form_; }

  /// The widget of a component; nullptr for components without one (menu items,
  /// timers, dialogs) or unknown names.
  QWidget* WidgetOf(const TComponent* component) const;
  QWidget* WidgetOf(const std::string& name) const;
  /// The action of a menu item (for a menu with sub-items: its menu's action).
  QAction* ActionOf(const TComponent* component) const;
  QAction* ActionOf(const std::string& name) const;
  /// The menu of a menu item that has sub-items, nullptr otherwise.
  QMenu* MenuOf(const std::string& name) const;
  /// The Qt timer that runs a TTimer.
  QTimer* TimerOf(const std::string& name) const;
  /// The client area: the widget the form's controls sit on (ClientWidth x ClientHeight).
  QWidget* ClientArea() const { return client_; }

  /// Brings every widget up to date with its component (signals blocked).
  void Refresh();
  /// Shows the window (centred on the screen when the form asks for it), then runs
  /// the form's OnShow.
  void ShowCentred();
  /// Runs after every event: refresh, and close the window once the form is closed.
  void AfterEvent();
  /// While this says so, the form's timers skip their ticks (the program is waiting).
  void SetTickGate(std::function<bool()> blocked) { tickBlocked_ = std::move(blocked); }

signals:
  /// Emitted at the end of every Refresh.
  void Refreshed();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Binding;

  void BuildWidgets();
  void BuildMenu(TMainMenu* menu);
  void Connect(Binding& binding);
  QWidget* MakeWidget(TControl* control);
  QWidget* ContainerFor(TControl* parent) const;
  /// The window's status line (EditStatusBar), shown as a wrapping label.
  bool IsStatusLine(const TControl* control) const;
  void Place(Binding& binding);
  void RefreshOne(Binding& binding);
  void RefreshControl(Binding& binding, TControl* control);
  void RefreshMenuItem(Binding& binding);
  void FitTabs(class QTabWidget* tabs);
  void RefreshTimer(Binding& binding);
  void ApplyFont(QWidget* widget, const TFont& font);
  void ApplyEditColours(QWidget* widget, const TControl* control);
  void RefreshStatusLine(QLabel* status, const Binding& binding, const TEdit* model);
  QPixmap Picture(const std::string& name, const QSize& size) const;

  // Typing into an edit: the key press goes to the component; true when consumed.
  bool EditKey(QLineEdit* line, TEdit* edit, class QKeyEvent* key);
  bool EditShortcutOverride(class QKeyEvent* key) const;
  void AfterEditInput(TEdit* edit, const std::string& before, int rangeEnd);
  void SetPendingCursor(const TComponent* edit, int cursor);

  TForm& form_;
  std::vector<std::string> imageFolders_;
  QWidget* client_ = nullptr;
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::map<const TComponent*, Binding*> byComponent_;
  std::map<const QObject*, Binding*> byObject_;
  std::map<std::pair<const void*, int>, QActionGroup*> radioGroups_;
  bool refreshing_ = false;
  bool closing_ = false;
  std::function<bool()> tickBlocked_;
};
