#pragma once
// The single-line edit: the home of most handset settings.

#include <string>

#include "controls/control.h"

class TEdit : public TControl {
public:
  explicit TEdit(TComponent* owner, std::string name = "", TControl* parent = nullptr);

  const std::string& Text() const { return text_; }
  /// Sets the text by program. Runs OnChange only when the text differs from the
  /// current one. Not cut to MaxLength (the limit bounds typing, as in the
  /// platform's edit; a program may put a longer text in).
  void SetText(const std::string& text);
  void Clear() { SetText(std::string()); }
  /// Number of characters of the text.
  int Length() const;

  /// Most characters the technician can type; 0 = no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int characters) { maxLength_ = characters < 0 ? 0 : characters; }
  /// Read-only edits take no typing (their text changes by program only).
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  /// Numbers-only style: typed characters other than digits are refused
  /// (after the key filter has seen them).
  bool NumbersOnly() const { return numbersOnly_; }
  void SetNumbersOnly(bool numbersOnly) { numbersOnly_ = numbersOnly; }

  /// The technician types one character at the caret (character index; -1 or past
  /// the end = at the end), replacing the selection of selectionLength characters
  /// that starts at the caret, if any. The key filter OnKeyPress sees it first and
  /// may change or swallow it (key 0). A character beyond ASCII is shown to the
  /// filter as kNonAsciiKey; left unchanged, the typed character itself is inserted.
  /// Backspace (8) deletes the selection, or else the character before the caret;
  /// other control characters insert nothing. Refused when the edit is not usable,
  /// is read-only, or is full (MaxLength, counted without the selection). Runs
  /// OnChange when the text changed; returns true then.
  bool UserTypeChar(char32_t ch, int caret = -1, int selectionLength = 0);
  /// The technician replaces `count` characters from `start` by `text` (paste over a
  /// selection, or delete a selection with an empty text). Each inserted character
  /// goes through the key filter and the numbers-only style; control characters are
  /// dropped; the insertion is cut so the text stays within MaxLength.
  /// Same conditions and result as UserTypeChar.
  bool UserReplace(int start, int count, const std::string& text);
  /// The technician replaces the whole text (select all, then paste or type over).
  bool UserSetText(const std::string& text);
  /// The technician is done with the edit: the focus left it, or Enter was pressed
  /// in it. Runs OnEditingDone (also for an unchanged text; nothing when the edit is
  /// not usable or is read-only).
  void UserFinishEditing();
  /// True while OnChange runs for the technician's own typing into this edit; false
  /// while it runs for a text set by program (also one set from inside that handler).
  /// An editor that rewrites what is typed waits with it for OnEditingDone.
  bool Typing() const { return typing_; }

  /// Change handler: runs after every change of the text (by program or technician).
  TNotifyEvent OnChange;
  /// Key filter: sees every character the technician types.
  TKeyPressEvent OnKeyPress;
  /// Runs when the technician is done with the edit (UserFinishEditing).
  TNotifyEvent OnEditingDone;

  /// What the key filter sees for a typed character beyond ASCII.
  static constexpr char kNonAsciiKey = '\x7f';

private:
  /// Runs the key filter and the style rules; 0 when the character is refused.
  char32_t FilterKey(char32_t ch);
  void ChangeText(std::string text, bool typing);

  std::string text_;
  int maxLength_ = 0;
  bool readOnly_ = false;
  bool numbersOnly_ = false;
  bool typing_ = false;
};
