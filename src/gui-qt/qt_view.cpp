#include "gui-qt/qt_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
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

struct TQtView::Binding {
  TComponent* component = nullptr;
  QWidget* widget = nullptr;   // visual controls
  QAction* action = nullptr;   // menu items
  QMenu* menu = nullptr;       // menu items with sub-items
  QTimer* timer = nullptr;     // timers
  // What was last applied, so a refresh touches only what changed.
  std::uint64_t richRevision = ~std::uint64_t{0};
  std::vector<std::string> comboItems;
  bool comboFilled = false;
  std::string picture;
  QSize pictureSize;
  bool fontApplied = false;
  TFont font;
  // Edits: where the caret goes after the technician's input changed the text.
  int pendingCursor = -1;
};

namespace {

// The window font of the form description (Tahoma 8 points) has no counterpart on a
// Linux desktop; DejaVu Sans Condensed at the same pixel size comes closest to its
// widths, so the designed boxes hold their texts.
QString FamilyFor(const std::string& name) {
  if (name.empty() || name == "Tahoma" || name == "MS Sans Serif") {
    return QStringLiteral("DejaVu Sans Condensed");
  }
  return QString::fromStdString(name);
}

// Points of the description are meant at 96 dots per inch; pixel sizes keep the layout
// independent of the screen's reported resolution.
int PixelsForPoints(int points) { return (points * 96 + 36) / 72; }

QFont FontFor(const TFont& font) {
  QFont qfont(FamilyFor(font.Name));
  qfont.setPixelSize(PixelsForPoints(font.Size));
  qfont.setBold(font.Bold);
  return qfont;
}


QColor SystemColor(TColor color) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case clWindow:
      return palette.color(QPalette::Base);
    case clWindowText:
      return palette.color(QPalette::Text);
    case clBtnFace:
      return palette.color(QPalette::Button);
    default: {
      const std::uint32_t rgb = ColorToRGB(color);
      return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
  }
}

QColor ToQColor(TColor color) {
  if (IsSystemColor(color)) return SystemColor(color);
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool SameFont(const TFont& a, const TFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color && a.Bold == b.Bold;
}

Qt::Alignment LabelAlignment(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify:
      return Qt::AlignRight | Qt::AlignTop;
    case TAlignment::taCenter:
      return Qt::AlignHCenter | Qt::AlignTop;
    default:
      return Qt::AlignLeft | Qt::AlignTop;
  }
}

// Check boxes and radio buttons take a click anywhere in their box, as the original
// controls do, not only on the mark and the text.
class BoxCheckBox : public QCheckBox {
protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class BoxRadioButton : public QRadioButton {
protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Tabs with less space around their captions: the window has up to eight pages in one
// row of 669 pixels, as many as the original page control shows.
class CompactTabStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_TabBarTabHSpace) return std::min(value, 12);
    return value;
  }
};

// Blocks a widget's signals for the length of a refresh step.
class SignalBlock {
public:
  explicit SignalBlock(QObject* object) : object_(object), was_(object->blockSignals(true)) {}
  ~SignalBlock() { object_->blockSignals(was_); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

private:
  QObject* object_;
  bool was_;
};

}  // namespace

TQtView::TQtView(TForm& form, std::vector<std::string> imageFolders, QWidget* parent)
    : QMainWindow(parent), form_(form), imageFolders_(std::move(imageFolders)) {
  setObjectName(QString::fromStdString(form.Name()));
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setFixedSize(form.ClientWidth() > 0 ? form.ClientWidth() : form.Width(),
                        form.ClientHeight() > 0 ? form.ClientHeight() : form.Height());
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);
  // The window keeps the size of its design, as the original form does.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  setFont(FontFor(form.Font()));
  // White background of the window and its pages.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(form.Color()));
  setPalette(palette);

  BuildWidgets();
  Refresh();
}

TQtView::~TQtView() = default;

void TQtView::BuildWidgets() {
  auto root = std::make_unique<Binding>();
  root->component = &form_;
  root->widget = client_;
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
        break;
      case TComponentKind::Timer: {
        binding->timer = new QTimer(this);
        binding->timer->setObjectName(QString::fromStdString(component->Name()));
        break;
      }
      default:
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
      if (owner && owner->widget) {
        auto* tabs = static_cast<QTabWidget*>(owner->widget);
        const int index = std::min(sheet->PageIndex(), tabs->count());
        tabs->insertTab(index, binding->widget, QString::fromStdString(control->Caption()));
        continue;
      }
    }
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
      auto* style = new CompactTabStyle(QApplication::style()->name());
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
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case TComponentKind::Edit: {
      auto* line = new QLineEdit;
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
      label->installEventFilter(this);
      widget = label;
      break;
    }
    default:
      widget = new QWidget;
      break;
  }
  widget->setObjectName(QString::fromStdString(control->Name()));
  return widget;
}

QWidget* TQtView::ContainerFor(TControl* parent) const {
  if (!parent || parent == &form_) return client_;
  auto it = byComponent_.find(parent);
  if (it == byComponent_.end() || !it->second->widget) return client_;
  return it->second->widget;
}

void TQtView::Place(Binding& binding) {
  auto* control = static_cast<TControl*>(binding.component);
  QWidget* widget = binding.widget;
  const TBounds& b = control->BoundsRect();
  QRect rect(b.Left, b.Top, b.Width, b.Height);
  QWidget* container = widget->parentWidget();
  const QSize area = container ? container->size() : QSize();
  switch (control->Align()) {
    case TAlign::alClient:
      rect = QRect(QPoint(0, 0), area);
      break;
    case TAlign::alTop:
      rect = QRect(0, 0, area.width(), b.Height);
      break;
    case TAlign::alBottom:
      rect = QRect(0, area.height() - b.Height, area.width(), b.Height);
      break;
    case TAlign::alLeft:
      rect = QRect(0, 0, b.Width, area.height());
      break;
    case TAlign::alRight:
      rect = QRect(area.width() - b.Width, 0, b.Width, area.height());
      break;
    case TAlign::alNone:
      break;
  }
  if (control->Kind() == TComponentKind::Label && binding.widget) {
    // Labels size themselves to their text (the platform's auto-size), growing from
    // their designed box so a longer translation is never cut.
    auto* label = static_cast<QLabel*>(widget);
    const auto* model = static_cast<const TLabel*>(control);
    if (!model->WordWrap()) {
      const QSize hint = label->sizeHint();
      const int extra = std::max(0, hint.width() - rect.width());
      if (extra > 0 && model->Alignment() == TAlignment::taRightJustify) rect.moveLeft(rect.left() - extra);
      rect.setWidth(rect.width() + extra);
      rect.setHeight(std::max(rect.height(), hint.height()));
    } else {
      rect.setHeight(std::max(rect.height(), label->heightForWidth(rect.width())));
    }
  }
  if (widget->geometry() != rect) widget->setGeometry(rect);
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
      if (!parentMenu) continue;
    } else if (item->ParentMenu() != mainMenu) {
      continue;
    }
    const QString name = QString::fromStdString(item->Name());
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
      binding->action->setShortcut(QKeySequence(QString::fromStdString(item->ShortCut())));
    }
    if (item->RadioItem()) {
      const void* parentKey = item->Parent();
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

void TQtView::Connect(Binding& binding) {
  TComponent* component = binding.component;
  switch (component->Kind()) {
    case TComponentKind::Button: {
      auto* model = static_cast<TButton*>(component);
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
      connect(static_cast<QScrollBar*>(binding.widget), &QScrollBar::valueChanged, this,
              [this, model](int value) {
                model->UserScroll(value);
                AfterEvent();
              });
      break;
    }
    case TComponentKind::ComboBox: {
      auto* model = static_cast<TComboBox*>(component);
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
      auto* line = static_cast<QLineEdit*>(binding.widget);
      // Text changes that do not come through a key press (the context menu, a drop)
      // reach the component as a replacement of the whole text, through its key filter.
      connect(line, &QLineEdit::textEdited, this, [this, model, line](const QString& text) {
        const int caret = line->cursorPosition();
        model->UserSetText(text.toStdString());
        SetPendingCursor(model, CodePointIndex(text, caret));
        AfterEvent();
      });
      break;
    }
    case TComponentKind::MenuItem: {
      auto* model = static_cast<TMenuItem*>(component);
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
  return it == byComponent_.end() ? nullptr : it->second->widget;
}

QWidget* TQtView::WidgetOf(const std::string& name) const {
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
  return it == byComponent_.end() ? nullptr : it->second->menu;
}

QTimer* TQtView::TimerOf(const std::string& name) const {
  auto it = byComponent_.find(form_.FindComponent(name));
  return it == byComponent_.end() ? nullptr : it->second->timer;
}

void TQtView::SetPendingCursor(const TComponent* edit, int cursor) {
  auto it = byComponent_.find(edit);
  if (it != byComponent_.end()) it->second->pendingCursor = cursor;
}

void TQtView::AfterEvent() {
  Refresh();
  if (form_.Closed() && !closing_) {
    closing_ = true;
    close();
  }
}

void TQtView::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  for (auto& binding : bindings_) RefreshOne(*binding);
  refreshing_ = false;
  emit Refreshed();
}

void TQtView::RefreshOne(Binding& binding) {
  TComponent* component = binding.component;
  if (component == &form_) {
    const QString title = QString::fromStdString(form_.Caption());
    if (windowTitle() != title) setWindowTitle(title);
    return;
  }
  switch (component->Kind()) {
    case TComponentKind::MenuItem:
      RefreshMenuItem(binding);
      return;
    case TComponentKind::Timer:
      RefreshTimer(binding);
      return;
    default:
      break;
  }
  if (binding.widget && component->IsControl()) {
    RefreshControl(binding, static_cast<TControl*>(component));
  }
}

void TQtView::ApplyFont(QWidget* widget, const TFont& font) {
  widget->setFont(FontFor(font));
  QPalette palette = widget->palette();
  if (font.Color == clWindowText) {
    const QPalette standard = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(QPalette::Active, role, standard.color(QPalette::Active, role));
      palette.setColor(QPalette::Inactive, role, standard.color(QPalette::Inactive, role));
    }
  } else {
    const QColor color = ToQColor(font.Color);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(QPalette::Active, role, color);
      palette.setColor(QPalette::Inactive, role, color);
    }
  }
  widget->setPalette(palette);
}

void TQtView::ApplyEditColours(QWidget* widget, const TControl* control) {
  const QColor base = ToQColor(control->Color());
  QPalette palette = widget->palette();
  if (palette.color(QPalette::Active, QPalette::Base) == base &&
      palette.color(QPalette::Disabled, QPalette::Base) == base) {
    return;
  }
  palette.setColor(QPalette::Base, base);
  widget->setPalette(palette);
}

void TQtView::RefreshControl(Binding& binding, TControl* control) {
  QWidget* widget = binding.widget;
  SignalBlock block(widget);

  if (!binding.fontApplied || !SameFont(binding.font, control->Font())) {
    binding.font = control->Font();
    binding.fontApplied = true;
    const TFont standard;
    if (!SameFont(binding.font, standard)) ApplyFont(widget, binding.font);
  }
  const QString tip = control->ShowHint() ? QString::fromStdString(control->Hint()) : QString();
  if (widget->toolTip() != tip) widget->setToolTip(tip);

  const QString caption = QString::fromStdString(control->Caption());
  switch (control->Kind()) {
    case TComponentKind::PageControl: {
      auto* model = static_cast<TPageControl*>(control);
      auto* tabs = static_cast<QTabWidget*>(widget);
      for (int i = 0; i < model->PageCount(); ++i) {
        TTabSheet* page = model->Pages(i);
        const int index = tabs->indexOf(WidgetOf(page));
        if (index < 0) continue;
        const QString text = QString::fromStdString(page->Caption());
        if (tabs->tabText(index) != text) tabs->setTabText(index, text);
        if (tabs->isTabVisible(index) != page->TabVisible()) tabs->setTabVisible(index, page->TabVisible());
        const QString pageTip = page->ShowHint() ? QString::fromStdString(page->Hint()) : QString();
        if (tabs->tabToolTip(index) != pageTip) tabs->setTabToolTip(index, pageTip);
      }
      if (QWidget* active = WidgetOf(model->ActivePage())) {
        if (tabs->currentWidget() != active) tabs->setCurrentWidget(active);
      }
      break;
    }
    case TComponentKind::TabSheet:
      // The page control shows the caption and the tab; the page itself only its state.
      if (widget->testAttribute(Qt::WA_ForceDisabled) == control->Enabled()) {
        widget->setEnabled(control->Enabled());
      }
      return;
    case TComponentKind::GroupBox: {
      auto* box = static_cast<QGroupBox*>(widget);
      if (box->title() != caption) box->setTitle(caption);
      break;
    }
    case TComponentKind::Label: {
      auto* model = static_cast<TLabel*>(control);
      auto* label = static_cast<QLabel*>(widget);
      if (label->text() != caption) label->setText(caption);
      if (label->wordWrap() != model->WordWrap()) label->setWordWrap(model->WordWrap());
      const Qt::Alignment alignment = LabelAlignment(model->Alignment());
      if (label->alignment() != alignment) label->setAlignment(alignment);
      break;
    }
    case TComponentKind::Edit: {
      auto* model = static_cast<TEdit*>(control);
      auto* line = static_cast<QLineEdit*>(widget);
      const QString text = QString::fromStdString(model->Text());
      if (line->text() != text) {
        const int cursor = binding.pendingCursor >= 0
                               ? binding.pendingCursor
                               : CodePointIndex(line->text(), line->cursorPosition());
        line->setText(text);
        line->setCursorPosition(Utf16Index(text, cursor));
      }
      binding.pendingCursor = -1;
      if (line->isReadOnly() != model->ReadOnly()) line->setReadOnly(model->ReadOnly());
      ApplyEditColours(line, model);
      break;
    }
    case TComponentKind::CheckBox: {
      auto* model = static_cast<TCheckBox*>(control);
      auto* box = static_cast<QCheckBox*>(widget);
      if (box->text() != caption) box->setText(caption);
      if (box->isChecked() != model->Checked()) box->setChecked(model->Checked());
      break;
    }
    case TComponentKind::RadioButton: {
      auto* model = static_cast<TRadioButton*>(control);
      auto* radio = static_cast<QRadioButton*>(widget);
      if (radio->text() != caption) radio->setText(caption);
      if (radio->isChecked() != model->Checked()) radio->setChecked(model->Checked());
      break;
    }
    case TComponentKind::ScrollBar: {
      auto* model = static_cast<TScrollBar*>(control);
      auto* bar = static_cast<QScrollBar*>(widget);
      const Qt::Orientation orientation =
          model->ScrollKind() == TScrollBarKind::sbVertical ? Qt::Vertical : Qt::Horizontal;
      if (bar->orientation() != orientation) bar->setOrientation(orientation);
      if (bar->minimum() != model->Min() || bar->maximum() != model->Max()) {
        bar->setRange(model->Min(), model->Max());
      }
      if (bar->value() != model->Position()) bar->setValue(model->Position());
      bar->setSingleStep(model->SmallChange());
      bar->setPageStep(model->LargeChange());
      break;
    }
    case TComponentKind::ComboBox: {
      auto* model = static_cast<TComboBox*>(control);
      auto* combo = static_cast<QComboBox*>(widget);
      if (!binding.comboFilled || binding.comboItems != model->Items()) {
        combo->clear();
        for (const std::string& item : model->Items()) combo->addItem(QString::fromStdString(item));
        binding.comboItems = model->Items();
        binding.comboFilled = true;
      }
      if (combo->currentIndex() != model->ItemIndex()) combo->setCurrentIndex(model->ItemIndex());
      combo->setMaxVisibleItems(model->DropDownCount());
      break;
    }
    case TComponentKind::Button: {
      auto* button = static_cast<QPushButton*>(widget);
      if (button->text() != caption) button->setText(caption);
      break;
    }
    case TComponentKind::SpeedButton: {
      auto* model = static_cast<TSpeedButton*>(control);
      auto* button = static_cast<QPushButton*>(widget);
      if (button->text() != caption) button->setText(caption);
      const bool toggles = model->GroupIndex() != 0;
      if (button->isCheckable() != toggles) button->setCheckable(toggles);
      if (toggles && button->isChecked() != model->Down()) button->setChecked(model->Down());
      break;
    }
    case TComponentKind::RichEdit: {
      auto* model = static_cast<TRichEdit*>(control);
      auto* text = static_cast<QPlainTextEdit*>(widget);
      if (binding.richRevision != model->TextRevision()) {
        binding.richRevision = model->TextRevision();
        text->setPlainText(QString::fromStdString(model->Text()));
        // The newest lines are the interesting ones (answers, trace).
        text->moveCursor(QTextCursor::End);
        text->ensureCursorVisible();
      }
      if (text->isReadOnly() != model->ReadOnly()) text->setReadOnly(model->ReadOnly());
      const auto wrap = model->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
      if (text->lineWrapMode() != wrap) text->setLineWrapMode(wrap);
      ApplyEditColours(text, model);
      break;
    }
    case TComponentKind::Image: {
      auto* model = static_cast<TImage*>(control);
      auto* label = static_cast<QLabel*>(widget);
      const QSize size(model->Width(), model->Height());
      if (binding.picture != model->PictureName() || binding.pictureSize != size) {
        binding.picture = model->PictureName();
        binding.pictureSize = size;
        label->setPixmap(Picture(binding.picture, size));
      }
      break;
    }
    case TComponentKind::Panel:
    default:
      break;
  }

  Place(binding);
  // The tabs' room is known once the page control has its place.
  if (control->Kind() == TComponentKind::PageControl) FitTabs(static_cast<QTabWidget*>(widget));
  if (widget->isHidden() == control->Visible()) widget->setVisible(control->Visible());
  // Explicitly disabled or not, whatever the parents are (they refresh themselves).
  if (widget->testAttribute(Qt::WA_ForceDisabled) == control->Enabled()) {
    widget->setEnabled(control->Enabled());
  }
}

void TQtView::FitTabs(QTabWidget* tabs) {
  // Long translations of the page names may not fit in one row at the window font;
  // the tab captions then step down a pixel or two rather than scroll out of sight.
  QTabBar* bar = tabs->tabBar();
  const int available = tabs->width() - 4;
  const int normal = font().pixelSize();
  QFont tabFont = bar->font();
  for (int size = normal; size >= normal - 2; --size) {
    tabFont.setPixelSize(size);
    if (bar->font() != tabFont) bar->setFont(tabFont);
    if (bar->sizeHint().width() <= available) break;
  }
}

void TQtView::RefreshMenuItem(Binding& binding) {
  auto* item = static_cast<TMenuItem*>(binding.component);
  QAction* action = binding.action;
  if (!action) return;
  SignalBlock block(action);
  const QString text = QString::fromStdString(item->Caption());
  if (action->text() != text) action->setText(text);
  const QString tip = QString::fromStdString(item->Hint());
  if (action->statusTip() != tip) action->setStatusTip(tip);
  if (action->isEnabled() != item->Enabled()) action->setEnabled(item->Enabled());
  if (action->isVisible() != item->Visible()) action->setVisible(item->Visible());
  if (!binding.menu) {
    const bool checkable = item->RadioItem() || item->AutoCheck() || item->Checked();
    if (action->isCheckable() != checkable) action->setCheckable(checkable);
    if (checkable && action->isChecked() != item->Checked()) action->setChecked(item->Checked());
  }
  const QKeySequence shortcut(QString::fromStdString(item->ShortCut()));
  if (action->shortcut() != shortcut) action->setShortcut(shortcut);
}

void TQtView::RefreshTimer(Binding& binding) {
  auto* timer = static_cast<TTimer*>(binding.component);
  QTimer* qtimer = binding.timer;
  if (qtimer->interval() != timer->Interval()) qtimer->setInterval(timer->Interval());
  if (timer->Enabled() && !qtimer->isActive()) {
    qtimer->start();
  } else if (!timer->Enabled() && qtimer->isActive()) {
    qtimer->stop();
  }
}

QPixmap TQtView::Picture(const std::string& name, const QSize& size) const {
  if (name.empty() || size.isEmpty()) return QPixmap();
  for (const std::string& folder : imageFolders_) {
    const QString path = QString::fromStdString(folder + "/images/" + name + ".png");
    if (!QFile::exists(path)) continue;
    QPixmap picture(path);
    if (picture.isNull()) continue;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return PaintArtwork(name, size);
}

void TQtView::ShowCentred() {
  Refresh();
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  show();
  form_.UserShow();
  AfterEvent();
}

void TQtView::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  const bool closed = form_.UserClose();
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
      auto* line = static_cast<QLineEdit*>(binding->widget);
      auto* edit = static_cast<TEdit*>(binding->component);
      if (event->type() == QEvent::ShortcutOverride) {
        return EditShortcutOverride(static_cast<QKeyEvent*>(event));
      }
      if (event->type() == QEvent::KeyPress) {
        return EditKey(line, edit, static_cast<QKeyEvent*>(event));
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
