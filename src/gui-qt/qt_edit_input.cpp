// Typing into an edit: every key that would change the text goes to the component as
// the technician's typing (key filter, numbers-only style, length limit), and the
// widget then shows whatever the component holds. Keys that only move the caret or the
// selection, or copy, stay with the Qt edit.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "gui-qt/qt_text.h"
#include "gui-qt/qt_view.h"

namespace {

bool IsPrintable(char32_t ch) { return ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0); }

}  // namespace

bool TQtView::EditShortcutOverride(QKeyEvent* key) const {
  // The window's menu short-cuts (Ctrl+K and the others) win over the edit's own
  // bindings: a short-cut does the same wherever the focus is, and Ctrl+K would
  // otherwise cut the line.
  const QKeySequence pressed(key->keyCombination());
  for (const QAction* action : findChildren<QAction*>()) {
    if (!action->shortcut().isEmpty() && action->shortcut() == pressed && action->isEnabled()) {
      key->ignore();
      return true;
    }
  }
  return false;
}

bool TQtView::EditKey(QLineEdit* line, TEdit* edit, QKeyEvent* key) {
  const std::string before = edit->Text();
  const QString shown = line->text();
  const bool hasSelection = line->hasSelectedText();
  const int selStart = hasSelection ? CodePointIndex(shown, line->selectionStart()) : -1;
  const int selLength =
      hasSelection ? CodePointIndex(shown, line->selectionStart() + static_cast<int>(line->selectedText().size())) -
                         selStart
                   : 0;
  const int caret = CodePointIndex(shown, line->cursorPosition());
  // End of the replaced range: where the caret stands after the change, less the growth.
  int rangeEnd = hasSelection ? selStart + selLength : caret;

  if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
    return true;  // the component's text is the only history
  }
  if (key->matches(QKeySequence::Paste)) {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    edit->UserReplace(hasSelection ? selStart : caret, selLength, text);
    AfterEditInput(edit, before, rangeEnd);
    return true;
  }
  if (key->matches(QKeySequence::Cut)) {
    if (hasSelection && !edit->ReadOnly()) {
      QGuiApplication::clipboard()->setText(line->selectedText());
      edit->UserReplace(selStart, selLength, std::string());
    }
    AfterEditInput(edit, before, rangeEnd);
    return true;
  }
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  switch (key->key()) {
    case Qt::Key_Backspace:
      if (modifiers != Qt::NoModifier) break;
      if (hasSelection) {
        edit->UserReplace(selStart, selLength, std::string());
      } else {
        edit->UserTypeChar(U'\b', caret);
      }
      AfterEditInput(edit, before, rangeEnd);
      return true;
    case Qt::Key_Delete:
      if (modifiers != Qt::NoModifier) break;
      if (hasSelection) {
        edit->UserReplace(selStart, selLength, std::string());
      } else if (caret < edit->Length()) {
        edit->UserReplace(caret, 1, std::string());
        rangeEnd = caret + 1;
      }
      AfterEditInput(edit, before, rangeEnd);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return reaches the edit's key filter as a carriage return, like any typed key;
      // the edit inserts no control character, so the text stays as it is. Then the
      // technician is done with the edit, as when the focus leaves it.
      edit->UserTypeChar(U'\r', caret);
      edit->UserFinishEditing();
      AfterEditInput(edit, before, rangeEnd);
      return true;
    default:
      break;
  }
  const QString text = key->text();
  if (text.isEmpty() || (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  const QList<uint> codePoints = text.toUcs4();
  for (uint cp : codePoints) {
    if (!IsPrintable(cp)) return false;
  }
  int at = caret;
  for (uint cp : codePoints) {
    const int lengthBefore = edit->Length();
    if (hasSelection) {
      // Typing over a selection: a key the filter swallows leaves the selection alone;
      // a key it takes replaces the selection.
      if (edit->UserTypeChar(cp, selStart, selLength)) {
        at = selStart + (edit->Length() - (lengthBefore - selLength));
        rangeEnd = selStart + selLength;
      }
      break;
    }
    if (edit->UserTypeChar(cp, at)) at += edit->Length() - lengthBefore;
  }
  AfterEditInput(edit, before, rangeEnd);
  return true;
}

void TQtView::AfterEditInput(TEdit* edit, const std::string& before, int rangeEnd) {
  if (edit->Text() != before) {
    const int growth =
        static_cast<int>(CharacterCount(edit->Text())) - static_cast<int>(CharacterCount(before));
    int cursor = rangeEnd + growth;
    if (cursor < 0) cursor = 0;
    if (cursor > edit->Length()) cursor = edit->Length();
    SetPendingCursor(edit, cursor);
  }
  AfterEvent();
}
