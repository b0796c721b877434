// The subscription identities: access code, PARK, SARI (with its check character) and
// the serial number.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

class TIdentityEditors {
public:
  explicit TIdentityEditors(const TEditorContext& context);

  void EditAcChange(TComponent* Sender);
  void CheckBoxACFactoryClick(TComponent* Sender);
  void EditParkChange(TComponent* Sender);
  void EditSariChange(TComponent* Sender);
  void CheckBoxSariOffClick(TComponent* Sender);
  void EditSerialNumberChange(TComponent* Sender);

  /// Digit key filter: swallows every typed character but digits and control characters.
  void EditKeyPress(TComponent* Sender, char& Key);
  /// Dial key filter: as the digit filter, and "#" and "*" pass too.
  void EditAlarmNrKeyPress(TComponent* Sender, char& Key);

private:
  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TIdentityEditors> kIdentityEditorEvents[] = {
    {"EditAc",              TEventKind::OnChange, &TIdentityEditors::EditAcChange},
    {"CheckBoxACFactory",   TEventKind::OnClick,  &TIdentityEditors::CheckBoxACFactoryClick},
    {"EditPark",            TEventKind::OnChange, &TIdentityEditors::EditParkChange},
    {"EditSari",            TEventKind::OnChange, &TIdentityEditors::EditSariChange},
    {"CheckBoxSariOff",     TEventKind::OnClick,  &TIdentityEditors::CheckBoxSariOffClick},
    {"EditSerialNumber",    TEventKind::OnChange, &TIdentityEditors::EditSerialNumberChange},
    {"EditSerialNumberVyx", TEventKind::OnChange, &TIdentityEditors::EditSerialNumberChange},
    // Key filters: digits only, or dial characters.
    {"EditAc",              &TIdentityEditors::EditKeyPress},
    {"EditPark",            &TIdentityEditors::EditKeyPress},
    {"EditPli",             &TIdentityEditors::EditKeyPress},
    {"EditPin",             &TIdentityEditors::EditKeyPress},
    {"EditSari",            &TIdentityEditors::EditAlarmNrKeyPress},
    {"EditAlarmNr",         &TIdentityEditors::EditAlarmNrKeyPress},
    {"EditAlarmNrVyx",      &TIdentityEditors::EditAlarmNrKeyPress},
};
