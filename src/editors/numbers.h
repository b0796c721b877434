// Numbers, audio, ring and phrase: the alarm number, the busy numbers and the call
// confirmation, the PIN, the PC number and the speech phrase.
#pragma once

#include <optional>

#include "editors/editor_group.h"
#include "ui/event_table.h"

// Event handlers for the number, audio, ring and phrase controls, bound by kNumberEditorEvents.
// The object holds no values of its own: texts, bar positions and check marks live in the
// controls, and the layout and filling flags in the context's state. Handlers can set off one
// another, since changing a control by program may raise its event, so a new handler must settle
// when it is entered again.
class TNumberEditors {
public:
  explicit TNumberEditors(const TEditorContext& context);

  // Serves the alarm number edits of both layouts. Clearing the last number also takes the
  // confirmation off.
  void EditAlarmNrChange(TComponent* Sender);
  void EditBusyNoOneChange(TComponent* Sender);
  void EditBusyNoTwoChange(TComponent* Sender);
  void EditBusyNoThreeChange(TComponent* Sender);
  void EditBusyNoFourChange(TComponent* Sender);
  // Caps the count at kConfirmationMax; an empty text or one that is no number offers no buttons.
  void EditConfirmationChange(TComponent* Sender);
  void EditPinChange(TComponent* Sender);
  void EditPCNummerChange(TComponent* Sender);
  // Caps the number at kPhraseMax. A text that is no number withdraws the write button and leaves
  // the read button as it was.
  void EditPhraseChange(TComponent* Sender);
  // Serves the boxes of both layouts; on the Vyx page the buttons offered are those of the busy
  // numbers.
  void CheckBoxAlarmNrClick(TComponent* Sender);
  void EditBusyTimerChange(TComponent* Sender);
  /// The technician is done typing the busy timer: clamped, and the bar follows.
  void EditBusyTimerDone(TComponent* Sender);
  // Rewrites the edit from the bar, also when the bar was moved by program.
  void ScrollBarBusyTimerChange(TComponent* Sender);
  // Checking the box clears the personal alarm, except while the editors are being filled.
  void CheckBoxConfirmationClick(TComponent* Sender);

  // Audio: each edit and its scroll bar keep each other in step.
  void EditLsVolChange(TComponent* Sender);
  void ScrollBarLSVolChange(TComponent* Sender);
  void EditSigVolChange(TComponent* Sender);
  void ScrollBarSigVolChange(TComponent* Sender);
  void EditBeepChange(TComponent* Sender);
  void ScrollBarBeepChange(TComponent* Sender);
  // Unlike the other audio edits, this one bypasses AudioEditChange.
  void EditMicChange(TComponent* Sender);
  void ScrollBarMicChange(TComponent* Sender);
  void EditNiveauChange(TComponent* Sender);
  void ScrollBarNiveauChange(TComponent* Sender);

  // Ring.
  void ComboBoxRingTypeChange(TComponent* Sender);
  void CheckBoxGroupRingClick(TComponent* Sender);

private:
  // Common body of the four busy number handlers; both edits must stand for the same busy number.
  void BusyNumberChange(TEdit* standardEdit, TEdit* vyxEdit);
  // Call after any change to the alarm number or a busy number. It only ever switches the
  // confirmation off, never on.
  void ApplyConfirmationRule();
  void MarkAudio();
  void MarkBusyHandling();
  // The bar position the busy timer's text stands for; none while it is empty.
  std::optional<int> BusyTimerTyped() const;
  // An audio edit's text: a valid one moves the bar, an invalid one is emptied.
  void AudioEditChange(TEdit* edit, TScrollBar* bar, std::optional<long> position);

  TEditorContext context_;
  // Refers to controls owned elsewhere, which must outlive this object.
  TMainControls& c_;
};

// Ties each control name and event kind to its handler. Twin edits such as EditBusyNoOne and
// EditBusyNoOneVyx have a row each but share a method, which tells them apart by the layout.
// EditBusyTimer has two rows, one for each change and one for the end of editing. The names are
// plain strings, so the compiler does not notice when a control is renamed. The key filters of the
// alarm number edits are bound in kIdentityEditorEvents instead.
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
    {"CheckBoxAlarmNr",    TEventKind::OnClick,  &TNumberEditors::CheckBoxAlarmNrClick},
    {"CheckBoxAlarmNrVyx", TEventKind::OnClick,  &TNumberEditors::CheckBoxAlarmNrClick},
    {"EditBusyTimer",      TEventKind::OnChange, &TNumberEditors::EditBusyTimerChange},
    {"EditBusyTimer",      TEventKind::OnEditingDone, &TNumberEditors::EditBusyTimerDone},
    {"ScrollBarBusyTimer", TEventKind::OnChange, &TNumberEditors::ScrollBarBusyTimerChange},
    {"CheckBoxConfirmation", TEventKind::OnClick, &TNumberEditors::CheckBoxConfirmationClick},
    {"EditLsVol",          TEventKind::OnChange, &TNumberEditors::EditLsVolChange},
    {"ScrollBarLSVol",     TEventKind::OnChange, &TNumberEditors::ScrollBarLSVolChange},
    {"EditSigVol",         TEventKind::OnChange, &TNumberEditors::EditSigVolChange},
    {"ScrollBarSigVol",    TEventKind::OnChange, &TNumberEditors::ScrollBarSigVolChange},
    {"EditBeep",           TEventKind::OnChange, &TNumberEditors::EditBeepChange},
    {"ScrollBarBeep",      TEventKind::OnChange, &TNumberEditors::ScrollBarBeepChange},
    {"EditMic",            TEventKind::OnChange, &TNumberEditors::EditMicChange},
    {"ScrollBarMic",       TEventKind::OnChange, &TNumberEditors::ScrollBarMicChange},
    {"EditNiveau",         TEventKind::OnChange, &TNumberEditors::EditNiveauChange},
    {"ScrollBarNiveau",    TEventKind::OnChange, &TNumberEditors::ScrollBarNiveauChange},
    {"ComboBoxRingType",   TEventKind::OnChange, &TNumberEditors::ComboBoxRingTypeChange},
    {"CheckBoxGroupRing",  TEventKind::OnClick,  &TNumberEditors::CheckBoxGroupRingClick},
};
