// The refresh: every widget brought up to date with its component, with the widget's
// signals blocked, so showing a state never reads as the technician's input.
#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "gui-qt/artwork.h"
#include "gui-qt/qt_text.h"
#include "gui-qt/qt_view_internal.h"

using namespace kavo_view;

namespace {

// The status line's font is made no smaller than this to fit a long text.
constexpr qreal kSmallestStatusPoints = 7.5;
// Used for fonts sized in pixels, as FontFor makes them; the limit in points above serves a font
// that reports no pixel size.
constexpr int kSmallestStatusPixels = 10;

// The look of a marked control: an orange frame on a pale yellow ground, scoped to the
// widget's own class so that nothing inside it inherits the frame.
QString MarkStyle(const QWidget* widget) {
  // qobject_cast gives null for a widget of another class, so the first class that fits supplies
  // the selector and anything not listed ends at QWidget.
  const char* kind = qobject_cast<const QLineEdit*>(widget)      ? "QLineEdit"
                     : qobject_cast<const QCheckBox*>(widget)    ? "QCheckBox"
                     : qobject_cast<const QRadioButton*>(widget) ? "QRadioButton"
                     : qobject_cast<const QComboBox*>(widget)    ? "QComboBox"
                                                                 : "QWidget";
  return QStringLiteral("%1 { border: 2px solid #e8590c; background-color: #fff3bf; }")
      .arg(QLatin1String(kind));
}

// Covers the fields that FontFor and ApplyFont read. A field added to either must be compared here
// too, or a change in it alone would not reach the widget.
bool SameFont(const TFont& a, const TFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color && a.Bold == b.Bold;
}

// Labels are aligned at the top in every case; the default branch serves left-justified text and
// any other value.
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

}  // namespace

// Starts from the designed box, lets an alignment replace it with an edge or the whole of the
// container, then lets a label grow. RefreshControl calls it after the font, text and wrapping are
// applied, because the label's size hint depends on all three.
void TQtView::Place(Binding& binding) {
  auto* control = static_cast<TControl*>(binding.component);
  QWidget* widget = binding.widget;
  const TBounds& b = control->BoundsRect();
  QRect rect(b.Left, b.Top, b.Width, b.Height);
  QWidget* container = widget->parentWidget();
  const QSize area = container ? container->size() : QSize();
  // The edges follow the container's current size, so they are worked out again at each call. In a
  // container of 400 x 300, a bottom-aligned control 20 high gets the rectangle (0, 280, 400, 20);
  // its designed left, top and width are not used.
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
      // A right-justified label grows to the left so that its right edge stays put. With a box at
      // left 100 and width 50 and a hint of 70, extra is 20: left becomes 80, width 70, and the
      // right edge is still at 150.
      if (extra > 0 && model->Alignment() == TAlignment::taRightJustify) rect.moveLeft(rect.left() - extra);
      rect.setWidth(rect.width() + extra);
      rect.setHeight(std::max(rect.height(), hint.height()));
    } else {
      // A wrapping label keeps its width and grows only downwards; the designed height remains the
      // minimum.
      rect.setHeight(std::max(rect.height(), label->heightForWidth(rect.width())));
    }
  }
  if (widget->geometry() != rect) widget->setGeometry(rect);
}

// The flag makes a call that arrives during a pass return at once, without emitting Refreshed. The
// signal goes out after the flag is cleared, so a slot that calls Refresh itself starts a whole
// new pass, which emits again.
void TQtView::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  for (auto& binding : bindings_) RefreshOne(*binding);
  refreshing_ = false;
  emit Refreshed();
}

void TQtView::RefreshOne(Binding& binding) {
  TComponent* component = binding.component;
  // The form's own binding carries only the window title and must not reach the control branch
  // below.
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

// The fit begins again from the control's own font at each call, not from the reduced one on the
// label, so a shorter text gets its full size back. RefreshControl records binding.font before it
// calls this.
void TQtView::RefreshStatusLine(QLabel* status, const Binding& binding, const TEdit* model) {
  const QString text = QString::fromStdString(model->Text());
  // The whole text is also the tooltip: it can be read there whatever its length.
  if (status->toolTip() != text) status->setToolTip(text);
  // A text too long for two lines at the status font gets a smaller one, down to a
  // size that is still read easily, rather than lose its end.
  QFont font = binding.fontApplied ? FontFor(binding.font) : status->font();
  const QRect room = status->contentsRect().adjusted(status->indent(), 0, -status->indent(), 0);
  const int width = std::max(room.width(), 1);
  // The rectangle is made practically endless in height (1 << 20) so that the result is the height
  // the wrapped text needs at this width. The lambda reads font by reference and so sees each
  // smaller size tried below.
  const auto fits = [&] {
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height() <=
           room.height();
  };
  // Qt reports a pixel size of -1 for a font set in points, which selects the second loop. An 8
  // point font becomes 11 pixels in PixelsForPoints, so it can step down once, to 10, and stays
  // there even if the text still does not fit.
  if (font.pixelSize() > 0) {
    while (!fits() && font.pixelSize() > kSmallestStatusPixels) font.setPixelSize(font.pixelSize() - 1);
  } else {
    while (!fits() && font.pointSizeF() > kSmallestStatusPoints) font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  if (status->font() != font) status->setFont(font);
  if (status->text() != text) status->setText(text);
  const QColor base = ToQColor(model->Color());
  QPalette palette = status->palette();
  if (palette.color(QPalette::Window) != base || palette.color(QPalette::Base) != base) {
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Base, base);
    status->setPalette(palette);
  }
}

// Sets the font and the text colour together. Only the Active and Inactive groups are written, so
// a disabled control keeps the palette's own disabled text colour.
void TQtView::ApplyFont(QWidget* widget, const TFont& font) {
  widget->setFont(FontFor(font));
  QPalette palette = widget->palette();
  // The standard colour is copied role by role from the application palette. Going through
  // ToQColor would give the Text colour to all three roles, and button captions would lose a
  // ButtonText colour that differs from it.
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
  // Both groups are checked because the colour is meant to hold for a disabled edit as well;
  // setColor without a group, below, writes it to all of them.
  if (palette.color(QPalette::Active, QPalette::Base) == base &&
      palette.color(QPalette::Disabled, QPalette::Base) == base) {
    return;
  }
  palette.setColor(QPalette::Base, base);
  widget->setPalette(palette);
}

// The order matters: font, mark and content come first, then Place, which measures them, and last
// visibility and the enabled state. The signal block lasts until the function returns, by
// whichever path.
void TQtView::RefreshControl(Binding& binding, TControl* control) {
  QWidget* widget = binding.widget;
  SignalBlock block(widget);

  if (!binding.fontApplied || !SameFont(binding.font, control->Font())) {
    // A font that returns to the standard one is applied too: the red "no cradle"
    // port list turns back to the window's text colour.
    const bool before = binding.fontApplied;
    // The font is remembered even when it is not applied. A control that has the standard font
    // from the start is left with what it inherits from the window; once another font has been
    // seen, each change is applied, the way back to standard included.
    binding.font = control->Font();
    binding.fontApplied = true;
    const TFont standard;
    if (before || !SameFont(binding.font, standard)) ApplyFont(widget, binding.font);
  }
  // A marked control (its value differs from what the handset holds) gets a frame and
  // a pale background, and the value the handset holds as its tooltip.
  const QString tip = control->Marked()    ? QString::fromStdString(control->MarkHint())
                      : control->ShowHint() ? QString::fromStdString(control->Hint())
                                            : QString();
  // The mark's hint takes precedence over the ordinary one. The status line is left out because
  // RefreshStatusLine owns its tooltip; otherwise the two would overwrite each other at every
  // refresh.
  if (widget->toolTip() != tip && !IsStatusLine(control)) widget->setToolTip(tip);
  if (widget->property("kavoMarked").toBool() != control->Marked()) {
    // A style sheet of its own makes a widget take the application's font instead of
    // the window's: it keeps the font it had.
    const QFont font = widget->font();
    // The property remembers the mark last shown, so the style sheet is set only when the mark
    // changes. A widget that never had the property reads as false, that is, unmarked.
    widget->setProperty("kavoMarked", control->Marked());
    widget->setStyleSheet(control->Marked() ? MarkStyle(widget) : QString());
    widget->setFont(font);
  }

  const QString caption = QString::fromStdString(control->Caption());
  switch (control->Kind()) {
    case TComponentKind::PageControl: {
      auto* model = static_cast<TPageControl*>(control);
      auto* tabs = static_cast<QTabWidget*>(widget);
      for (int i = 0; i < model->PageCount(); ++i) {
        TTabSheet* page = model->Pages(i);
        // The tab is looked up by its page widget, not by the model's index, so the two orders
        // need not agree. A page that is not in the tab widget gives -1 and is skipped.
        const int index = tabs->indexOf(WidgetOf(page));
        if (index < 0) continue;
        const QString text = QString::fromStdString(page->Caption());
        if (tabs->tabText(index) != text) tabs->setTabText(index, text);
        if (tabs->isTabVisible(index) != page->TabVisible()) tabs->setTabVisible(index, page->TabVisible());
        const QString pageTip = page->ShowHint() ? QString::fromStdString(page->Hint()) : QString();
        if (tabs->tabToolTip(index) != pageTip) tabs->setTabToolTip(index, pageTip);
      }
      // This comes after the loop because hiding the current tab makes Qt choose another one by
      // itself; setting the active page last lets the model decide.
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
      // Leaves before Place and the visibility step: the tab widget sizes its pages and shows or
      // hides them itself, and setting either here would work against it.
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
      // An edit may be shown by a label, when it is the status line, so the widget's real class is
      // tested before the cast to QLineEdit.
      if (auto* status = qobject_cast<QLabel*>(widget)) {
        RefreshStatusLine(status, binding, model);
        break;
      }
      auto* line = static_cast<QLineEdit*>(widget);
      const QString text = QString::fromStdString(model->Text());
      if (line->text() != text) {
        // setText moves the caret to the end, so its position is worked out first: the one left by
        // the technician's input if there is one (0 is a valid position, -1 means none), otherwise
        // where the caret stands now. Positions are carried as code points and turned back into
        // Qt's UTF-16 index for the new text.
        const int cursor = binding.pendingCursor >= 0
                               ? binding.pendingCursor
                               : CodePointIndex(line->text(), line->cursorPosition());
        line->setText(text);
        line->setCursorPosition(Utf16Index(text, cursor));
      }
      // Cleared even when the text was already equal, so that an old position cannot move the
      // caret at some later, unrelated change.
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
        // The range must be set before the value, because Qt clamps a value to the current range.
        // Going from 0..10 to 0..100 with position 50, the other order would leave the bar at 10.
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
      // The list is compared with the copy in the binding and refilled only when it differs, so an
      // unchanged list is not rebuilt at every event. comboFilled makes the first pass fill the
      // box whatever the list holds.
      if (!binding.comboFilled || binding.comboItems != model->Items()) {
        combo->clear();
        for (const std::string& item : model->Items()) combo->addItem(QString::fromStdString(item));
        binding.comboItems = model->Items();
        binding.comboFilled = true;
      }
      // Must follow the refill: clear drops the selection and adding to an empty box selects its
      // first item. An index of -1 leaves nothing selected.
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
      // A group index of 0 means a plain push button; any other value makes it stay down. It has
      // to be checkable before setChecked, which Qt ignores on a button that is not.
      const bool toggles = model->GroupIndex() != 0;
      if (button->isCheckable() != toggles) button->setCheckable(toggles);
      if (toggles && button->isChecked() != model->Down()) button->setChecked(model->Down());
      break;
    }
    case TComponentKind::RichEdit: {
      auto* model = static_cast<TRichEdit*>(control);
      auto* text = static_cast<QPlainTextEdit*>(widget);
      // Comparing revisions avoids comparing long texts. It also means that the technician's
      // scroll position and selection survive refreshes in which the text did not change, since
      // setPlainText would reset both.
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
      // Name and size together decide whether the picture is loaded again; a file replaced on disk
      // under the same name is therefore not noticed by itself.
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
  // isHidden tells only whether this widget itself was hidden. isVisible is also false under a
  // hidden parent, such as a page that is not in front, and would not match the model's own flag.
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
  // Each call starts again at the window's size, so shorter captions return to it. From 11 pixels
  // the sizes tried are 11, 10 and 9; the first that fits ends the loop, and 9 stays if none does.
  // The font is set before sizeHint is read because the hint depends on it.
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
    // An item that is merely checked must be checkable too, or Qt would not show its mark;
    // checkable is therefore set before the checked state. Items with a sub-menu are skipped, as
    // their action only opens the menu.
    const bool checkable = item->RadioItem() || item->AutoCheck() || item->Checked();
    if (action->isCheckable() != checkable) action->setCheckable(checkable);
    if (checkable && action->isChecked() != item->Checked()) action->setChecked(item->Checked());
  }
  // An item without a shortcut gives an empty sequence, which removes one set earlier.
  const QKeySequence shortcut(QString::fromStdString(item->ShortCut()));
  if (action->shortcut() != shortcut) action->setShortcut(shortcut);
}

void TQtView::RefreshTimer(Binding& binding) {
  auto* timer = static_cast<TTimer*>(binding.component);
  QTimer* qtimer = binding.timer;
  // Setting the interval of a running QTimer starts its period again. As a refresh follows every
  // event, doing so without the comparison could keep putting the tick off; start is guarded below
  // for the same reason.
  if (qtimer->interval() != timer->Interval()) qtimer->setInterval(timer->Interval());
  if (timer->Enabled() && !qtimer->isActive()) {
    qtimer->start();
  } else if (!timer->Enabled() && qtimer->isActive()) {
    qtimer->stop();
  }
  // The wake handle is watched while the timer runs. A wake the model could not take
  // (during a wait, inside a tick) switched the watch off; it is on again from here.
  const int handle = timer->WakeHandle();
  // A notifier is tied to one handle for life, so a changed handle, or one that has gone
  // (negative), means dropping it; the next step makes a new one if there is a handle to watch.
  if (binding.wake && binding.wake->socket() != handle) {
    delete binding.wake;
    binding.wake = nullptr;
  }
  if (!binding.wake && handle >= 0) {
    binding.wake = new QSocketNotifier(handle, QSocketNotifier::Read, this);
    QSocketNotifier* notifier = binding.wake;
    connect(notifier, &QSocketNotifier::activated, this, [this, timer, notifier] {
      // The gate is asked first, so Wake is not called while the program is waiting.
      if ((tickBlocked_ && tickBlocked_()) || !timer->Wake()) {
        // A handle that nobody has read stays readable and would fire the notifier again and
        // again, keeping the event loop busy. It stays off until a refresh finds the timer
        // enabled.
        notifier->setEnabled(false);
        return;
      }
      AfterEvent();
    });
  }
  // A new notifier starts out enabled, so this also silences one made for a stopped timer.
  if (binding.wake && binding.wake->isEnabled() != timer->Enabled()) {
    binding.wake->setEnabled(timer->Enabled());
  }
}

// Folders are tried in the order given and the first file that loads wins; one that exists but
// cannot be read as a picture is passed over. With no name or an empty size the result is a null
// pixmap, which clears the label.
QPixmap TQtView::Picture(const std::string& name, const QSize& size) const {
  if (name.empty() || size.isEmpty()) return QPixmap();
  for (const std::string& folder : imageFolders_) {
    const QString path = QString::fromStdString(folder + "/images/" + name + ".png");
    if (!QFile::exists(path)) continue;
    QPixmap picture(path);
    if (picture.isNull()) continue;
    // The proportions are kept, so the result may be smaller than the control: a picture of 200 x
    // 100 in a box of 50 x 50 becomes 50 x 25.
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return PaintArtwork(name, size);
}
