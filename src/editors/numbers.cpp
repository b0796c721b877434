#include "editors/numbers.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "editors/editor_limits.h"

TNumberEditors::TNumberEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

// The confirmation needs a number to call: with none left, it goes off.
void TNumberEditors::ApplyConfirmationRule() {
  const bool vyx = context_.state.VyxLayout;
  for (TEdit* edit :
       {vyx ? c_.EditAlarmNrVyx : c_.EditAlarmNr, vyx ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne,
        vyx ? c_.EditBusyNoTwoVyx : c_.EditBusyNoTwo,
        vyx ? c_.EditBusyNoThreeVyx : c_.EditBusyNoThree,
        vyx ? c_.EditBusyNoFourVyx : c_.EditBusyNoFour}) {
    if (!edit->Text().empty()) return;
  }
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
  ApplyConfirmationRule();
}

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
  if (text.empty()) return;
  const std::optional<long> count = StrictIntegerOrError(context_, text);
  if (!count) return;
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
  if (!text.empty()) {
    const std::optional<long> phrase = StrictIntegerOrError(context_, text);
    if (!phrase) return;
    if (*phrase > editor_limits::kPhraseMax) {
      c_.EditPhrase->SetText(std::to_string(editor_limits::kPhraseMax));
    }
  }
  ApplyEditChangeRule(context_, c_.EditPhrase, editor_limits::kPhraseMinLength, c_.ButtonPhrase_W);
  c_.ButtonPhrase_R->SetEnabled(true);
}
