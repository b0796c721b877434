// Building one widget per component of the form, and handing the technician's input
// on the widgets to the components.
#include "gui-qt/qt_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "gui-qt/artwork.h"
#include "gui-qt/qt_text.h"
#include "gui-qt/qt_view_internal.h"

using namespace kavo_view;

namespace {

// Check boxes and radio buttons take a click anywhere in their box (the bounds of the
// form description), not only on the mark and the text.
class BoxCheckBox : public QCheckBox {
protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class BoxRadioButton : public QRadioButton {
protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Tabs with less space around their captions: the window has up to eight pages, and
// all their tabs fit in one row of 669 pixels.
class CompactTabStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // The cap lowers wide values and leaves narrow ones: 24 becomes 12, while 8 stays 8.
    if (metric == PM_TabBarTabHSpace) return std::min(value, 12);
    return value;
  }
};

}  // namespace

TQtView::TQtView(TForm& form, std::vector<std::string> imageFolders, QWidget* parent)
    : QMainWindow(parent), form_(form), imageFolders_(std::move(imageFolders)) {
  setObjectName(QString::fromStdString(form.Name()));
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  // A description without a client size falls back to the outer size: client width 0 and width 669
  // give 669.
  client_->setFixedSize(form.ClientWidth() > 0 ? form.ClientWidth() : form.Width(),
                        form.ClientHeight() > 0 ? form.ClientHeight() : form.Height());
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  // The window keeps the size of its form description: the controls sit at fixed
  // positions, so the window neither grows nor shrinks.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Font and palette are set on the window before the widgets exist; Qt passes them on to children
  // that set none of their own.
  setFont(FontFor(form.Font()));
  // White background of the window and its pages.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(form.Color()));
  setPalette(palette);

  BuildWidgets();
  Refresh();
}

TQtView::~TQtView() = default;

// Works in passes: bindings and widgets, then parents and tab pages, then menus, then signals. The
// signals come last because filling a QTabWidget already emits currentChanged, which would
// otherwise reach the component as a page chosen by the technician.
void TQtView::BuildWidgets() {
  auto root = std::make_unique<Binding>();
  root->component = &form_;
  root->widget = client_;
  // The maps hold plain pointers to bindings owned by bindings_. Each Binding is allocated
  // separately, so the pointers stay valid when the vector grows. The pointer is taken before the
  // move, which leaves root null.
  byComponent_[&form_] = root.get();
  bindings_.push_back(std::move(root));

  // First every widget, then the parents: a component may come before its parent in
  // component order, but never in a well-formed description; both work.
  for (TComponent* component : form_.ComponentList()) {
    auto binding = std::make_unique<Binding>();
    binding->component = component;
    switch (component->Kind()) {
      case TComponentKind::MainMenu:
      case TComponentKind::MenuItem:
      case TComponentKind::OpenDialog:
      case TComponentKind::SaveDialog:
        // These get a binding without a widget; BuildMenu later fills in the menu and action of
        // the menu items.
        break;
      case TComponentKind::Timer: {
        // The timer is created here but not started; the window owns it.
        binding->timer = new QTimer(this);
        binding->timer->setObjectName(QString::fromStdString(component->Name()));
        break;
      }
      default:
        // The cast to TControl is valid for controls alone. Other components keep a null widget,
        // which the later passes and lookups must expect.
        if (component->IsControl()) {
          binding->widget = MakeWidget(static_cast<TControl*>(component));
        }
        break;
    }
    byComponent_[component] = binding.get();
    if (binding->widget) byObject_[binding->widget] = binding.get();
    bindings_.push_back(std::move(binding));
  }
  for (auto& binding : bindings_) {
    if (binding->component == &form_ || !binding->widget) continue;
    auto* control = static_cast<TControl*>(binding->component);
    if (control->Kind() == TComponentKind::TabSheet) {
      auto* sheet = static_cast<TTabSheet*>(control);
      Binding* owner = sheet->PageControl() ? byComponent_[sheet->PageControl()] : nullptr;
      // A sheet with a page control becomes a tab and skips Place, since the tab widget lays out
      // its pages. One without falls through and is placed like any other control.
      if (owner && owner->widget) {
        auto* tabs = static_cast<QTabWidget*>(owner->widget);
        // A page index beyond the tabs present is cut to the end: index 2 with one tab so far
        // inserts at 1.
        const int index = std::min(sheet->PageIndex(), tabs->count());
        tabs->insertTab(index, binding->widget, QString::fromStdString(control->Caption()));
        continue;
      }
    }
    // The parent's widget exists by now, whatever the component order, because the first pass
    // created all of them.
    binding->widget->setParent(ContainerFor(control->Parent()));
    Place(*binding);
  }
  for (TComponent* component : form_.ComponentList()) {
    if (component->Kind() == TComponentKind::MainMenu) BuildMenu(static_cast<TMainMenu*>(component));
  }
  for (auto& binding : bindings_) {
    if (binding->component != &form_) Connect(*binding);
  }
}

// Returns a widget without a parent; BuildWidgets attaches it afterwards. The kind chosen here
// must match the static casts in Connect, so changing a widget class means changing its case there
// as well.
QWidget* TQtView::MakeWidget(TControl* control) {
  QWidget* widget = nullptr;
  switch (control->Kind()) {
    case TComponentKind::Panel: {
      auto* frame = new QFrame;
      frame->setFrameShape(QFrame::NoFrame);
      widget = frame;
      break;
    }
    case TComponentKind::PageControl: {
      auto* tabs = new QTabWidget;
      // The style is made from the application style's name, giving the proxy a base instance of
      // its own. Handing it the application's style object would make the proxy its owner.
      auto* style = new CompactTabStyle(QApplication::style()->name());
      // setStyle does not take ownership, so the tab widget is made the parent and deletes the
      // style with itself.
      style->setParent(tabs);
      tabs->tabBar()->setStyle(style);
      tabs->setUsesScrollButtons(true);
      tabs->setDocumentMode(false);
      widget = tabs;
      break;
    }
    case TComponentKind::TabSheet: {
      widget = new QWidget;
      widget->setAutoFillBackground(true);
      break;
    }
    case TComponentKind::GroupBox:
      widget = new QGroupBox;
      break;
    case TComponentKind::Label: {
      auto* label = new QLabel;
      // By default QLabel guesses the format, and a caption that looks like markup would be shown
      // as rich text.
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case TComponentKind::Edit: {
      if (IsStatusLine(control)) {
        // The status line wraps its text over two lines, so that the longer advice
        // (a missing permission and its cure) shows whole; the technician cannot type
        // into it, but may select and copy it.
        auto* status = new QLabel;
        status->setTextFormat(Qt::PlainText);
        status->setWordWrap(true);
        status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        status->setAutoFillBackground(true);
        status->setMargin(2);
        status->setIndent(2);
        status->setFrameShape(QFrame::StyledPanel);
        status->setTextInteractionFlags(Qt::TextSelectableByMouse);
        widget = status;
        break;
      }
      auto* line = new QLineEdit;
      // The filter sees key presses and the loss of focus before the line edit does, so EditKey
      // can send typing to the component first.
      line->installEventFilter(this);
      // The edit's own undo history would bring back texts the component never had.
      line->setContextMenuPolicy(Qt::DefaultContextMenu);
      widget = line;
      break;
    }
    case TComponentKind::CheckBox:
      widget = new BoxCheckBox;
      break;
    case TComponentKind::RadioButton: {
      auto* radio = new BoxRadioButton;
      // The component keeps its group (same parent); the widget only shows the state,
      // and must be able to show a group with none checked.
      radio->setAutoExclusive(false);
      widget = radio;
      break;
    }
    case TComponentKind::ScrollBar:
      widget = new QScrollBar;
      break;
    case TComponentKind::ComboBox:
      widget = new QComboBox;
      break;
    case TComponentKind::Button:
      widget = new QPushButton;
      break;
    case TComponentKind::SpeedButton: {
      auto* button = new QPushButton;
      button->setCheckable(true);
      widget = button;
      break;
    }
    case TComponentKind::RichEdit: {
      auto* text = new QPlainTextEdit;
      text->setUndoRedoEnabled(false);
      widget = text;
      break;
    }
    case TComponentKind::Image: {
      auto* label = new QLabel;
      label->setAlignment(Qt::AlignCenter);
      // QLabel has no clicked signal; eventFilter turns a mouse release into the click of the
      // image.
      label->installEventFilter(this);
      widget = label;
      break;
    }
    default:
      // A kind without a case still gets a plain widget, so its children have a container to sit
      // in.
      widget = new QWidget;
      break;
  }
  widget->setObjectName(QString::fromStdString(control->Name()));
  return widget;
}

bool TQtView::IsStatusLine(const TControl* control) const {
  // The kind is still Edit although the widget is a QLabel, so code that handles edits must use
  // qobject_cast to QLineEdit and accept null. The match is by name: renaming the component would
  // turn it into an ordinary edit.
  return control->Kind() == TComponentKind::Edit && control->Name() == "EditStatusBar";
}

QWidget* TQtView::ContainerFor(TControl* parent) const {
  if (!parent || parent == &form_) return client_;
  auto it = byComponent_.find(parent);
  // Looked up with find, because operator[] would add an empty entry for an unknown parent. A
  // parent without a widget also leads to the client area.
  if (it == byComponent_.end() || !it->second->widget) return client_;
  return it->second->widget;
}

void TQtView::BuildMenu(TMainMenu* mainMenu) {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QString::fromStdString(mainMenu->Name()));
  // Items in component order: a parent item always comes before its sub-items.
  for (TComponent* component : form_.ComponentList()) {
    if (component->Kind() != TComponentKind::MenuItem) continue;
    auto* item = static_cast<TMenuItem*>(component);
    Binding* binding = byComponent_[item];
    QMenu* parentMenu = nullptr;
    if (TMenuItem* parentItem = item->ParentItem()) {
      Binding* parentBinding = byComponent_[parentItem];
      parentMenu = parentBinding ? parentBinding->menu : nullptr;
      // A sub-item can only hang on a parent that has a QMenu; otherwise it is left out, and its
      // own sub-items with it.
      if (!parentMenu) continue;
    } else if (item->ParentMenu() != mainMenu) {
      continue;
    }
    const QString name = QString::fromStdString(item->Name());
    // An item with sub-items becomes a QMenu represented by its menuAction, a leaf becomes a
    // QAction. Both branches set binding->action, which the code below relies on.
    if (item->ItemCount() > 0) {
      auto* menu = new QMenu(parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
      menu->setObjectName(name);
      binding->menu = menu;
      binding->action = menu->menuAction();
      if (parentMenu) {
        parentMenu->addMenu(menu);
      } else {
        bar->addMenu(menu);
      }
    } else {
      auto* action = new QAction(this);
      // A caption of a single "-" stands for a separating line.
      if (item->Caption() == "-") action->setSeparator(true);
      binding->action = action;
      if (parentMenu) {
        parentMenu->addAction(action);
      } else {
        bar->addAction(action);
      }
    }
    binding->action->setObjectName(name);
    byObject_[binding->action] = binding;
    if (!item->ShortCut().empty()) {
      // EditShortcutOverride compares key presses with this sequence, so the short-cut also works
      // while an edit has the focus.
      binding->action->setShortcut(QKeySequence(QString::fromStdString(item->ShortCut())));
    }
    if (item->RadioItem()) {
      const void* parentKey = item->Parent();
      // One group per parent and group index: items with indexes 1 and 2 in the same menu do not
      // affect each other. The reference lets the assignment below store the new group in the map.
      QActionGroup*& group = radioGroups_[{parentKey, item->GroupIndex()}];
      if (!group) {
        group = new QActionGroup(this);
        // The component decides which item is checked (it may be none).
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      }
      binding->action->setCheckable(true);
      group->addAction(binding->action);
    }
  }
}

// Each handler passes the input to the component's User method, or to Tick for a timer, and then
// calls AfterEvent, so the widgets show what the component made of it. The handlers capture the
// component pointer by value, so the components must outlive the connections.
void TQtView::Connect(Binding& binding) {
  TComponent* component = binding.component;
  switch (component->Kind()) {
    case TComponentKind::Button: {
      auto* model = static_cast<TButton*>(component);
      // clicked comes from the technician and not from setChecked, so showing a component's state
      // on a checkable button does not count as a click.
      connect(static_cast<QPushButton*>(binding.widget), &QPushButton::clicked, this, [this, model] {
        model->UserClick();
        AfterEvent();
      });
      break;
    }
    case TComponentKind::SpeedButton: {
      auto* model = static_cast<TSpeedButton*>(component);
      connect(static_cast<QPushButton*>(binding.widget), &QPushButton::clicked, this, [this, model] {
        model->UserClick();
        AfterEvent();
      });
      break;
    }
    case TComponentKind::CheckBox: {
      auto* model = static_cast<TCheckBox*>(component);
      connect(static_cast<QCheckBox*>(binding.widget), &QCheckBox::clicked, this, [this, model] {
        model->UserClick();
        AfterEvent();
      });
      break;
    }
    case TComponentKind::RadioButton: {
      auto* model = static_cast<TRadioButton*>(component);
      connect(static_cast<QRadioButton*>(binding.widget), &QRadioButton::clicked, this, [this, model] {
        model->UserClick();
        AfterEvent();
      });
      break;
    }
    case TComponentKind::ScrollBar: {
      auto* model = static_cast<TScrollBar*>(component);
      // Unlike clicked, valueChanged also fires when code sets the value; setting the bar with its
      // signals enabled therefore counts as scrolling.
      connect(static_cast<QScrollBar*>(binding.widget), &QScrollBar::valueChanged, this,
              [this, model](int value) {
                model->UserScroll(value);
                AfterEvent();
              });
      break;
    }
    case TComponentKind::ComboBox: {
      auto* model = static_cast<TComboBox*>(component);
      // activated reports a choice by the technician, even of the entry already shown, and stays
      // silent when code changes the index.
      connect(static_cast<QComboBox*>(binding.widget), &QComboBox::activated, this,
              [this, model](int index) {
                model->UserSelect(index);
                AfterEvent();
              });
      break;
    }
    case TComponentKind::PageControl: {
      auto* model = static_cast<TPageControl*>(component);
      auto* tabs = static_cast<QTabWidget*>(binding.widget);
      connect(tabs, &QTabWidget::currentChanged, this, [this, model, tabs](int index) {
        // The sheet is found by its widget, so the tab number need not equal its page index.
        // Without a current tab the index is -1, the widget null, and no page is selected.
        auto it = byObject_.find(tabs->widget(index));
        if (it != byObject_.end()) {
          model->UserSelectPage(static_cast<TTabSheet*>(it->second->component));
        }
        AfterEvent();
      });
      break;
    }
    case TComponentKind::Edit: {
      auto* model = static_cast<TEdit*>(component);
      auto* line = qobject_cast<QLineEdit*>(binding.widget);
      if (!line) break;  // the status line takes no input
      // Text changes that do not come through a key press (the context menu, a drop)
      // reach the component as a replacement of the whole text, through its key filter.
      connect(line, &QLineEdit::textEdited, this, [this, model, line](const QString& text) {
        // The caret counts UTF-16 units and is converted with the edited text: position 3 behind
        // an emoji and an "a" becomes character 2. It is read first, before the component and the
        // refresh can change the line.
        const int caret = line->cursorPosition();
        model->UserSetText(text.toStdString());
        SetPendingCursor(model, CodePointIndex(text, caret));
        AfterEvent();
      });
      break;
    }
    case TComponentKind::MenuItem: {
      auto* model = static_cast<TMenuItem*>(component);
      // Items that BuildMenu left out have neither menu nor action and stay unconnected.
      if (binding.menu) {
        // Opening a menu is its click (the help menu acts on it).
        connect(binding.menu, &QMenu::aboutToShow, this, [this, model] {
          model->UserClick();
          AfterEvent();
        });
      } else if (binding.action) {
        connect(binding.action, &QAction::triggered, this, [this, model] {
          model->UserClick();
          AfterEvent();
        });
      }
      break;
    }
    case TComponentKind::Timer: {
      auto* model = static_cast<TTimer*>(component);
      connect(binding.timer, &QTimer::timeout, this, [this, model] {
        // TQtClock::Wait keeps processing timer events, so a tick could otherwise run program code
        // in the middle of a wait. A blocked tick is dropped, not made up for later; without a
        // gate set, ticks pass.
        if (tickBlocked_ && tickBlocked_()) return;
        model->Tick();
        AfterEvent();
      });
      break;
    }
    default:
      break;
  }
}

QWidget* TQtView::WidgetOf(const TComponent* component) const {
  auto it = byComponent_.find(component);
  // Null can mean an unknown component or one without a widget, such as a timer or a menu item.
  return it == byComponent_.end() ? nullptr : it->second->widget;
}

QWidget* TQtView::WidgetOf(const std::string& name) const {
  // The form's name gives the client area, which holds the controls, and not the main window
  // around it.
  if (name == form_.Name()) return client_;
  return WidgetOf(form_.FindComponent(name));
}

QAction* TQtView::ActionOf(const TComponent* component) const {
  auto it = byComponent_.find(component);
  return it == byComponent_.end() ? nullptr : it->second->action;
}

QAction* TQtView::ActionOf(const std::string& name) const {
  return ActionOf(form_.FindComponent(name));
}

QMenu* TQtView::MenuOf(const std::string& name) const {
  auto it = byComponent_.find(form_.FindComponent(name));
  // Null for a leaf item as well, which has an action but no menu.
  return it == byComponent_.end() ? nullptr : it->second->menu;
}

QTimer* TQtView::TimerOf(const std::string& name) const {
  auto it = byComponent_.find(form_.FindComponent(name));
  return it == byComponent_.end() ? nullptr : it->second->timer;
}

// The position counts characters, as the component does. It is only stored here, since the widget
// may still show the old text; callers set it before AfterEvent refreshes the window.
void TQtView::SetPendingCursor(const TComponent* edit, int cursor) {
  auto it = byComponent_.find(edit);
  if (it != byComponent_.end()) it->second->pendingCursor = cursor;
}

void TQtView::AfterEvent() {
  Refresh();
  if (form_.Closed() && !closing_) {
    // Set before close(), so that closeEvent accepts at once instead of asking the form a second
    // time, and a further AfterEvent does not close again.
    closing_ = true;
    close();
  }
}

void TQtView::ShowCentred() {
  Refresh();
  // The size must be settled before centring. A frame of 680 by 500 on a free area of 1920 by 1080
  // at the origin lands at 620, 290.
  adjustSize();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && form_.Position() == TPosition::poScreenCenter) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  show();
  // The form is told after the window is on screen. Its reaction may change components or close
  // the form, which AfterEvent then carries out.
  form_.UserShow();
  AfterEvent();
}

void TQtView::closeEvent(QCloseEvent* event) {
  // The form has already closed, through AfterEvent or an earlier accepted close event.
  if (closing_) {
    event->accept();
    return;
  }
  const bool closed = form_.UserClose();
  // Refresh and not AfterEvent: the form may now be closed while closing_ is still false, and
  // AfterEvent would call close() from inside this handler.
  Refresh();
  if (closed) {
    closing_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}

bool TQtView::eventFilter(QObject* watched, QEvent* event) {
  auto it = byObject_.find(watched);
  if (it == byObject_.end()) return QMainWindow::eventFilter(watched, event);
  Binding* binding = it->second;
  switch (binding->component->Kind()) {
    case TComponentKind::Edit: {
      auto* line = qobject_cast<QLineEdit*>(binding->widget);
      if (!line) break;
      auto* edit = static_cast<TEdit*>(binding->component);
      // Qt sends this event ahead of the key press. True keeps the line edit from claiming a key
      // that belongs to a menu short-cut.
      if (event->type() == QEvent::ShortcutOverride) {
        return EditShortcutOverride(static_cast<QKeyEvent*>(event));
      }
      if (event->type() == QEvent::KeyPress) {
        // False hands the key on to the line edit, as for moving the caret or copying.
        return EditKey(line, edit, static_cast<QKeyEvent*>(event));
      }
      // Leaving the edit ends the typing into it; opening its context menu does not
      // (the technician goes on editing), nor does a refresh or the closing window.
      if (event->type() == QEvent::FocusOut && !refreshing_ && !closing_ &&
          static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The event is not swallowed: it goes on to the line edit, which needs it to drop its own
        // focus state.
        edit->UserFinishEditing();
        AfterEvent();
      }
      break;
    }
    case TComponentKind::Image:
      if (event->type() == QEvent::MouseButtonRelease) {
        static_cast<TImage*>(binding->component)->UserClick();
        AfterEvent();
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
