// What every editor group works with, and the rules they share: the edit-change rule
// and the strict number check of the numeric edits.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/dialogs.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"
#include "ui/text_table.h"

/// The references an editor group is built from.
struct TEditorContext {
  TMainControls& controls;
  const TProgramState& state;
  const TTextTable& texts;
  IDialogs& dialogs;
  TShell& shell;
};

/// The shared rule of the editors: the write button is enabled while a connection is
/// started and the edit holds at least minLength characters; the edit's hint is the
/// "not set" text while it is empty.
void ApplyEditChangeRule(const TEditorContext& context, TEdit* edit, int minLength,
                         TButton* writeButton);

/// A clamped edit that a scroll bar mirrors, while the technician types into it: the
/// text stays as typed (the clamp would rewrite it under the caret), and the write is
/// offered through markWrite when the value typed differs from the bar's. Returns true
/// then the edit's change handler stops there; false when the change is by program or
/// the edit is empty, and the handler goes on as usual.
bool KeepTypedText(TEdit* edit, TScrollBar* bar, std::optional<int> position,
                   const std::function<void()>& markWrite);

/// The end of the typing into such an edit (its OnEditingDone): the bar goes to the
/// position the text stands for (its change handler marks when it moves), and the
/// edit shows that position. An empty edit stays empty.
void FinishTypedText(TEdit* edit, TScrollBar* bar, std::optional<int> position);

/// The strict number of text; when text is no number, the error dialog shows the
/// platform's invalid-integer text and the result is none (the caller's handler stops).
std::optional<long> StrictIntegerOrError(const TEditorContext& context, const std::string& text);
