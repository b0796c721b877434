// Numbers, audio, ring and phrase: the alarm number, the busy numbers and the call
// confirmation, the PIN, the PC number and the speech phrase.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

class TNumberEditors {
public:
  explicit TNumberEditors(const TEditorContext& context);

  void EditAlarmNrChange(TComponent* Sender);
  void EditBusyNoOneChange(TComponent* Sender);
  void EditBusyNoTwoChange(TComponent* Sender);
  void EditBusyNoThreeChange(TComponent* Sender);
  void EditBusyNoFourChange(TComponent* Sender);
  void EditConfirmationChange(TComponent* Sender);
  void EditPinChange(TComponent* Sender);
  void EditPCNummerChange(TComponent* Sender);
  void EditPhraseChange(TComponent* Sender);

private:
  void BusyNumberChange(TEdit* standardEdit, TEdit* vyxEdit);
  void ApplyConfirmationRule();

  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TNumberEditors> kNumberEditorEvents[] = {
    {"EditAlarmNr",        TEventKind::OnChange, &TNumberEditors::EditAlarmNrChange},
    {"EditAlarmNrVyx",     TEventKind::OnChange, &TNumberEditors::EditAlarmNrChange},
    {"EditPin",            TEventKind::OnChange, &TNumberEditors::EditPinChange},
    {"EditBusyNoOne",      TEventKind::OnChange, &TNumberEditors::EditBusyNoOneChange},
    {"EditBusyNoOneVyx",   TEventKind::OnChange, &TNumberEditors::EditBusyNoOneChange},
    {"EditBusyNoTwo",      TEventKind::OnChange, &TNumberEditors::EditBusyNoTwoChange},
    {"EditBusyNoTwoVyx",   TEventKind::OnChange, &TNumberEditors::EditBusyNoTwoChange},
    {"EditBusyNoThree",    TEventKind::OnChange, &TNumberEditors::EditBusyNoThreeChange},
    {"EditBusyNoThreeVyx", TEventKind::OnChange, &TNumberEditors::EditBusyNoThreeChange},
    {"EditBusyNoFour",     TEventKind::OnChange, &TNumberEditors::EditBusyNoFourChange},
    {"EditBusyNoFourVyx",  TEventKind::OnChange, &TNumberEditors::EditBusyNoFourChange},
    {"EditConfirmation",   TEventKind::OnChange, &TNumberEditors::EditConfirmationChange},
    {"EditPCNummer",       TEventKind::OnChange, &TNumberEditors::EditPCNummerChange},
    {"EditPhrase",         TEventKind::OnChange, &TNumberEditors::EditPhraseChange},
};
