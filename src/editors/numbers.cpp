/*
 * Handles changes to the numbers, the busy timer, the audio settings, the ring and the phrase:
 * each handler checks or converts the text and offers the read and write buttons of its group.
 * Where a page has a Vyx twin, VyxLayout decides which edits and buttons are used. Settings with a
 * scroll bar run in both directions, the text moving the bar and the bar rewriting the text. While
 * FillingEditors is set, the rules that would switch other boxes off are held back, so values
 * being loaded do not disturb each other.
 */
#include "editors/numbers.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "editors/editor_limits.h"
#include "editors/editor_rules.h"

TNumberEditors::TNumberEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

// The confirmation needs a number to call: with none left, it goes off.
void TNumberEditors::ApplyConfirmationRule() {
  // A read or a load fills the numbers one after the other: the rule waits for the
  // technician, or it would switch the handset's confirmation off on the way.
  if (context_.state.FillingEditors) return;
  // Only the edits of the current layout count; a number left on the other page does not keep the
  // confirmation on.
  const bool vyx = context_.state.VyxLayout;
  for (TEdit* edit :
       {vyx ? c_.EditAlarmNrVyx : c_.EditAlarmNr, vyx ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne,
        vyx ? c_.EditBusyNoTwoVyx : c_.EditBusyNoTwo,
        vyx ? c_.EditBusyNoThreeVyx : c_.EditBusyNoThree,
        vyx ? c_.EditBusyNoFourVyx : c_.EditBusyNoFour}) {
    // One filled edit is enough to keep the confirmation: with only the third busy number set, the
    // loop returns at its fourth step.
    if (!edit->Text().empty()) return;
  }
  // Clearing a checked box runs CheckBoxConfirmationClick, which offers the busy number buttons,
  // so the changed confirmation can be written too.
  c_.CheckBoxConfirmation->SetChecked(false);
}

void TNumberEditors::EditAlarmNrChange(TComponent*) {
  // The Vyx page writes the alarm number together with the busy numbers.
  if (context_.state.VyxLayout) {
    ApplyEditChangeRule(context_, c_.EditAlarmNrVyx, editor_limits::kAnyLength,
                        c_.ButtonBusyNoVyx_W);
    c_.ButtonBusyNoVyx_R->SetEnabled(true);
  } else {
    ApplyEditChangeRule(context_, c_.EditAlarmNr, editor_limits::kAnyLength, c_.ButtonAlarmNr_W);
    c_.ButtonAlarmNr_R->SetEnabled(true);
  }
  // Runs for both layouts, as the alarm number may have been the last number left.
  ApplyConfirmationRule();
}

// Callers pass both twins of a busy number and the layout picks one, so the four handlers need no
// layout test of their own. The Vyx edit must go with the Vyx buttons, which also cover the alarm
// number.
void TNumberEditors::BusyNumberChange(TEdit* standardEdit, TEdit* vyxEdit) {
  if (context_.state.VyxLayout) {
    ApplyEditChangeRule(context_, vyxEdit, editor_limits::kAnyLength, c_.ButtonBusyNoVyx_W);
    c_.ButtonBusyNoVyx_R->SetEnabled(true);
  } else {
    ApplyEditChangeRule(context_, standardEdit, editor_limits::kAnyLength, c_.ButtonBusyNo_W);
    c_.ButtonBusyNo_R->SetEnabled(true);
  }
  ApplyConfirmationRule();
}

void TNumberEditors::EditBusyNoOneChange(TComponent*) {
  BusyNumberChange(c_.EditBusyNoOne, c_.EditBusyNoOneVyx);
}
void TNumberEditors::EditBusyNoTwoChange(TComponent*) {
  BusyNumberChange(c_.EditBusyNoTwo, c_.EditBusyNoTwoVyx);
}
void TNumberEditors::EditBusyNoThreeChange(TComponent*) {
  BusyNumberChange(c_.EditBusyNoThree, c_.EditBusyNoThreeVyx);
}
void TNumberEditors::EditBusyNoFourChange(TComponent*) {
  BusyNumberChange(c_.EditBusyNoFour, c_.EditBusyNoFourVyx);
}

void TNumberEditors::EditConfirmationChange(TComponent*) {
  const std::string text = c_.EditConfirmation->Text();
  // An empty text is left alone, so the technician can clear the edit and type a new count without
  // an error.
  if (text.empty()) return;
  const std::optional<long> count = StrictIntegerOrError(context_, text);
  if (!count) return;
  // Only the upper limit is enforced here. A change event raised by the replacement finds the
  // limit itself, which is not above the limit, so the clamping ends there.
  if (*count > editor_limits::kConfirmationMax) {
    c_.EditConfirmation->SetText(std::to_string(editor_limits::kConfirmationMax));
  }
  c_.ButtonBusyNo_W->SetEnabled(true);
  c_.ButtonBusyNo_R->SetEnabled(true);
}

void TNumberEditors::EditPinChange(TComponent*) {
  ApplyEditChangeRule(context_, c_.EditPin, editor_limits::kPinLength, c_.ButtonPin_W);
  c_.ButtonPin_R->SetEnabled(true);
}

void TNumberEditors::EditPCNummerChange(TComponent*) {
  ApplyEditChangeRule(context_, c_.EditPCNummer, editor_limits::kAnyLength, c_.ButtonPCNr_W);
  c_.ButtonPCNr_R->SetEnabled(true);
}

void TNumberEditors::EditPhraseChange(TComponent*) {
  const std::string text = c_.EditPhrase->Text();
  // An empty phrase skips the number check but still reaches ApplyEditChangeRule, which gets
  // kPhraseMinLength to judge it by.
  if (!text.empty()) {
    const std::optional<long> phrase = StrictIntegerOrError(context_, text);
    if (!phrase) {
      // The write sends the edit's text: a text that is no number is not offered.
      c_.ButtonPhrase_W->SetEnabled(false);
      return;
    }
    if (*phrase > editor_limits::kPhraseMax) {
      c_.EditPhrase->SetText(std::to_string(editor_limits::kPhraseMax));
    }
  }
  // Must come after the clamping, so that the rule sees the text that would be written.
  ApplyEditChangeRule(context_, c_.EditPhrase, editor_limits::kPhraseMinLength, c_.ButtonPhrase_W);
  c_.ButtonPhrase_R->SetEnabled(true);
}

void TNumberEditors::CheckBoxAlarmNrClick(TComponent*) {
  const bool vyx = context_.state.VyxLayout;
  (vyx ? c_.ButtonBusyNoVyx_R : c_.ButtonAlarmNr_R)->SetEnabled(true);
  (vyx ? c_.ButtonBusyNoVyx_W : c_.ButtonAlarmNr_W)->SetEnabled(true);
}

// ---- Busy timer and confirmation. ----

std::optional<int> TNumberEditors::BusyTimerTyped() const {
  const std::string text = c_.EditBusyTimer->Text();
  // Empty means nothing typed yet, and must not be turned into a position: EditBusyTimerChange
  // then leaves the bar and the buttons alone.
  if (text.empty()) return std::nullopt;
  return editor_rules::BusyTimerPosition(text);
}

void TNumberEditors::MarkBusyHandling() {
  c_.ButtonBusyNo_R->SetEnabled(true);
  c_.ButtonBusyNo_W->SetEnabled(true);
}

void TNumberEditors::EditBusyTimerChange(TComponent*) {
  const std::optional<int> position = BusyTimerTyped();
  if (!position) return;
  // KeepTypedText gets the marking as a callback. When it returns true the typed text stands and
  // the bar is not moved from here, as ScrollBarBusyTimerChange would rewrite the text.
  if (KeepTypedText(c_.EditBusyTimer, c_.ScrollBarBusyTimer, position,
                    [this] { MarkBusyHandling(); })) {
    return;
  }
  c_.ScrollBarBusyTimer->SetPosition(*position);
}

void TNumberEditors::EditBusyTimerDone(TComponent*) {
  FinishTypedText(c_.EditBusyTimer, c_.ScrollBarBusyTimer, BusyTimerTyped());
}

void TNumberEditors::ScrollBarBusyTimerChange(TComponent*) {
  c_.EditBusyTimer->SetText(std::to_string(c_.ScrollBarBusyTimer->Position()));
  MarkBusyHandling();
}

// The confirmation and the personal alarm exclude each other.
void TNumberEditors::CheckBoxConfirmationClick(TComponent*) {
  c_.ButtonBusyNo_R->SetEnabled(true);
  c_.ButtonBusyNo_W->SetEnabled(true);
  // Unchecking the personal alarm cannot bounce back: its own handler clears the confirmation only
  // when the personal alarm is checked.
  if (c_.CheckBoxConfirmation->Checked() && !context_.state.FillingEditors) {
    c_.CheckBoxPersonalAlarmKV->SetChecked(false);
  }
}

// ---- Audio. ----

void TNumberEditors::MarkAudio() {
  // All five audio settings share this one button pair, so a change to the beep also offers the
  // loudspeaker's buttons.
  c_.ButtonLsVol_R->SetEnabled(true);
  c_.ButtonLsVol_W->SetEnabled(true);
}

void TNumberEditors::AudioEditChange(TEdit* edit, TScrollBar* bar, std::optional<long> position) {
  if (position) {
    edit->SetColor(clWhite);
    // The bar's own change handler then puts the text for that position into the edit.
    bar->SetPosition(static_cast<int>(*position));
  } else {
    edit->SetText("");  // the bar keeps its position
  }
  MarkAudio();
}

void TNumberEditors::EditLsVolChange(TComponent*) {
  AudioEditChange(c_.EditLsVol, c_.ScrollBarLSVol, editor_rules::LsVolPosition(c_.EditLsVol->Text()));
}

void TNumberEditors::ScrollBarLSVolChange(TComponent*) {
  // Audio positions go through editor_rules in both directions, unlike the busy timer, whose
  // position is shown as it is.
  c_.EditLsVol->SetText(editor_rules::LsVolText(c_.ScrollBarLSVol->Position()));
  MarkAudio();
}

void TNumberEditors::EditSigVolChange(TComponent*) {
  AudioEditChange(c_.EditSigVol, c_.ScrollBarSigVol,
                  editor_rules::SigVolPosition(c_.EditSigVol->Text()));
}

void TNumberEditors::ScrollBarSigVolChange(TComponent*) {
  c_.EditSigVol->SetText(editor_rules::SigVolText(c_.ScrollBarSigVol->Position()));
  MarkAudio();
}

void TNumberEditors::EditBeepChange(TComponent*) {
  AudioEditChange(c_.EditBeep, c_.ScrollBarBeep, editor_rules::BeepPosition(c_.EditBeep->Text()));
}

void TNumberEditors::ScrollBarBeepChange(TComponent*) {
  c_.EditBeep->SetText(editor_rules::BeepText(c_.ScrollBarBeep->Position()));
  MarkAudio();
}

void TNumberEditors::EditMicChange(TComponent*) {
  // MicPosition returns a plain position, not an optional one, so there is no invalid case here
  // and the edit is not emptied.
  c_.ScrollBarMic->SetPosition(editor_rules::MicPosition(c_.EditMic->Text()));
  MarkAudio();
}

void TNumberEditors::ScrollBarMicChange(TComponent*) {
  c_.EditMic->SetText(editor_rules::MicText(c_.ScrollBarMic->Position()));
  MarkAudio();
}

void TNumberEditors::EditNiveauChange(TComponent*) {
  AudioEditChange(c_.EditNiveau, c_.ScrollBarNiveau,
                  editor_rules::NiveauPosition(c_.EditNiveau->Text()));
}

void TNumberEditors::ScrollBarNiveauChange(TComponent*) {
  c_.EditNiveau->SetText(editor_rules::NiveauText(c_.ScrollBarNiveau->Position()));
  MarkAudio();
}

// ---- Ring. ----

void TNumberEditors::ComboBoxRingTypeChange(TComponent*) {
  // The ring type and the group ring box share one button pair.
  c_.ButtonGroupRing_R->SetEnabled(true);
  c_.ButtonGroupRing_W->SetEnabled(true);
}

void TNumberEditors::CheckBoxGroupRingClick(TComponent*) {
  c_.ButtonGroupRing_R->SetEnabled(true);
  c_.ButtonGroupRing_W->SetEnabled(true);
}
