// Shared by the parts of the view: what the view keeps per component, the font and
// colour mapping, and the signal blocker of the refresh.
#pragma once

#include <QApplication>
#include <QSocketNotifier>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "gui-qt/qt_view.h"

class QAction;
class QMenu;
class QTimer;

/// One component and what shows it.
struct TQtView::Binding {
  TComponent* component = nullptr;
  QWidget* widget = nullptr;   // visual controls
  QAction* action = nullptr;   // menu items
  QMenu* menu = nullptr;       // menu items with sub-items
  QTimer* timer = nullptr;     // timers
  QSocketNotifier* wake = nullptr;  // a timer's wake handle, watched between ticks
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

namespace kavo_view {

// The window font of the form description (Tahoma 8 points) has no counterpart on a
// Linux desktop; DejaVu Sans Condensed at the same pixel size comes closest to its
// widths, so the designed boxes hold their texts.
inline QString FamilyFor(const std::string& name) {
  if (name.empty() || name == "Tahoma" || name == "MS Sans Serif") {
    return QStringLiteral("DejaVu Sans Condensed");
  }
  return QString::fromStdString(name);
}

// Points of the description are meant at 96 dots per inch; pixel sizes keep the layout
// independent of the screen's reported resolution.
inline int PixelsForPoints(int points) { return (points * 96 + 36) / 72; }

inline QFont FontFor(const TFont& font) {
  QFont qfont(FamilyFor(font.Name));
  qfont.setPixelSize(PixelsForPoints(font.Size));
  qfont.setBold(font.Bold);
  return qfont;
}


inline QColor SystemColor(TColor color) {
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

inline QColor ToQColor(TColor color) {
  if (IsSystemColor(color)) return SystemColor(color);
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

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

}  // namespace kavo_view
