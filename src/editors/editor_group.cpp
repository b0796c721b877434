#include "editors/editor_group.h"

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
