// The subscription identities: access code, PARK, SARI (with its check character) and
// the serial number.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

class TIdentityEditors {
public:
  explicit TIdentityEditors(const TEditorContext& context);

  void EditAcChange(TComponent* Sender);
  void EditSariChange(TComponent* Sender);
  void CheckBoxSariOffClick(TComponent* Sender);

private:
  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TIdentityEditors> kIdentityEditorEvents[] = {
    {"EditAc",          TEventKind::OnChange, &TIdentityEditors::EditAcChange},
    {"EditSari",        TEventKind::OnChange, &TIdentityEditors::EditSariChange},
    {"CheckBoxSariOff", TEventKind::OnClick,  &TIdentityEditors::CheckBoxSariOffClick},
};
