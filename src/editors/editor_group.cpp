/*
 * Ties numeric edits to their write buttons and scroll bars. While the technician types,
 * KeepTypedText leaves text and bar alone and at most offers the write. FinishTypedText then moves
 * the bar and brings the edit into line with it.
 */
#include "editors/editor_group.h"

#include <algorithm>
#include <string>

#include "editors/editor_rules.h"
#include "ui/text_keys.h"

void ApplyEditChangeRule(const TEditorContext& context, TEdit* edit, int minLength,
                         TButton* writeButton) {
  writeButton->SetEnabled(context.controls.SpeedButtonStart->Down() && edit->Length() >= minLength);
  edit->SetHint(edit->Text().empty() ? context.texts.Text(text_key::labelStatus9) : std::string());
}

std::optional<long> StrictIntegerOrError(const TEditorContext& context, const std::string& text) {
  const std::optional<long> value = editor_rules::StrictInteger(text);
  if (!value) context.dialogs.ShowError(editor_rules::InvalidIntegerText(text));
  return value;
}

bool KeepTypedText(TEdit* edit, TScrollBar* bar, std::optional<int> position,
                   const std::function<void()>& markWrite) {
  if (!edit->Typing() || !position) return false;
  // The position is clamped before comparing, so a typed value that ends at the bar's present
  // position offers no write.
  if (std::clamp(*position, bar->Min(), bar->Max()) != bar->Position()) markWrite();
  return true;
}

void FinishTypedText(TEdit* edit, TScrollBar* bar, std::optional<int> position) {
  if (!position) return;
  bar->SetPosition(*position);
  // Read back from the bar, so the edit shows the position the bar really took.
  const std::string shown = std::to_string(bar->Position());
  // Set by program: the edit's change handler finds the bar already there.
  if (edit->Text() != shown) edit->SetText(shown);
}
