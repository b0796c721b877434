// The edit-change rule and the editors built on it, plus the check boxes that switch
// their editors on and off. The layout reset empties these edits and unchecks these
// boxes, so their handlers decide the write markers and enabled states it leaves.
#include <initializer_list>

#include "controls/utf8.h"
#include "ui/editor_rules.h"
#include "ui/form_main.h"

using editor_rules::CheckCharacter;
using editor_rules::StrictInteger;
using editor_rules::WeightedSum;

// The common rule for an edit and its write button: the button is on only while SpeedButtonStart
// is down and the text has at least minLength characters. A minLength of 0 lets an empty text be
// written too. The result replaces the button's former state, so where several edits share one
// button, the edit changed last decides. The hint depends on the text alone.
void TFormMain::ApplyEditChangeRule(TEdit* edit, int minLength, TButton* writeButton) {
  writeButton->SetEnabled(SpeedButtonStart->Down() && edit->Length() >= minLength);
  edit->SetHint(edit->Text().empty() ? Text("labelStatus9") : std::string());
}

// ---- Subscription identities. ----

void TFormMain::EditAcChange(TComponent*) {
  // The access code marks its write button without a connection and never unmarks it.
  if (EditAc->Length() <= 8) ButtonAc_W->SetEnabled(true);
  ButtonAc_R->SetEnabled(true);
}

void TFormMain::EditSariChange(TComponent*) {
  const int length = EditSari->Length();
  // An empty edit only resets the colours. The rule is skipped, so ButtonSari_W keeps its state;
  // with a minimum of 14 the rule would turn it off, also when CheckBoxSariOffClick has just
  // turned it on and then emptied the edit.
  if (length == 0) {
    EditSari->SetColor(clWhite);
    EditSariCS->SetColor(clWhite);
    return;
  }
  ApplyEditChangeRule(EditSari, 14, ButtonSari_W);
  ButtonSari_R->SetEnabled(true);
  if (length >= 14) {
    const std::string& text = EditSari->Text();
    // A text of 14 characters is split 2 + 11 + 1: positions 0 and 1 go to EditSariLen, 2 to 12 to
    // ShowSARI, and the last is the check character. Utf8Offset gives byte offsets for substr,
    // whose second argument is a count; here the offset serves as the count because the part
    // starts at 0.
    EditSariLen->SetText(text.substr(Utf8Offset(text, 0), Utf8Offset(text, 2)));
    ShowSARI->SetText(text.substr(Utf8Offset(text, 2), Utf8Offset(text, 13) - Utf8Offset(text, 2)));
    const std::vector<char32_t> chars = Utf8Decode(text);
    // A missing sum becomes -1 and takes the branch below, which shows no check character and
    // compares nothing.
    const long sum = WeightedSum(chars, 1, 13, 0).value_or(-1);
    if (sum < 0) {
      EditSariCS->SetText("");
      return;
    }
    EditSariCS->SetText(CheckCharacter(sum));
    const std::string last = text.substr(Utf8Offset(text, static_cast<std::size_t>(length - 1)));
    // EditSariCS holds the computed character. On a mismatch the edit turns red and the field with
    // the expected character green.
    if (EditSariCS->Text() != last) {
      EditSari->SetColor(clRed);
      EditSariCS->SetColor(clGreen);
    }
    return;
  }
  EditSariLen->SetText("");
  ShowSARI->SetText("");
  EditSariCS->SetText("");
  EditSari->SetColor(clWhite);
  EditSariCS->SetColor(clWhite);
}

void TFormMain::CheckBoxSariOffClick(TComponent*) {
  ButtonSari_R->SetEnabled(true);
  // Turned on before the edits are emptied, whatever the state of SpeedButtonStart, so that the
  // off state can be written although there is no text.
  ButtonSari_W->SetEnabled(true);
  for (TEdit* edit : {EditSari, EditSariCS, ShowSARI, EditSariLen}) edit->SetText("");
  EditSari->SetEnabled(!CheckBoxSariOff->Checked());
}

// ---- Numbers and PIN. ----

namespace {

// The confirmation needs a number to call: with none left, it goes off.
void ApplyConfirmationRule(TFormMain& form) {
  // Only the five edits of the active layout count. The first one with text ends the check and
  // leaves the box alone. The rule only ever unticks the box: entering a number again does not
  // tick it.
  const bool vyx = form.VyxLayout;
  for (TEdit* edit : {vyx ? form.EditAlarmNrVyx : form.EditAlarmNr,
                      vyx ? form.EditBusyNoOneVyx : form.EditBusyNoOne,
                      vyx ? form.EditBusyNoTwoVyx : form.EditBusyNoTwo,
                      vyx ? form.EditBusyNoThreeVyx : form.EditBusyNoThree,
                      vyx ? form.EditBusyNoFourVyx : form.EditBusyNoFour}) {
    if (!edit->Text().empty()) return;
  }
  form.CheckBoxConfirmation->SetChecked(false);
}

}  // namespace

void TFormMain::EditAlarmNrChange(TComponent*) {
  // In the Vyx layout the alarm number shares its read and write buttons with the busy numbers; in
  // the standard layout it has its own pair.
  if (VyxLayout) {
    ApplyEditChangeRule(EditAlarmNrVyx, 0, ButtonBusyNoVyx_W);
    ButtonBusyNoVyx_R->SetEnabled(true);
  } else {
    ApplyEditChangeRule(EditAlarmNr, 0, ButtonAlarmNr_W);
    ButtonAlarmNr_R->SetEnabled(true);
  }
  ApplyConfirmationRule(*this);
}

namespace {

// The common body of the four busy number handlers. Each passes its edit from both layouts, and
// VyxLayout picks the edit together with the matching buttons. The minimum length of 0 allows a
// number to be cleared on the handset by writing an empty one.
void BusyNumberChange(TFormMain& form, TEdit* standardEdit, TEdit* vyxEdit) {
  if (form.VyxLayout) {
    form.ApplyEditChangeRule(vyxEdit, 0, form.ButtonBusyNoVyx_W);
    form.ButtonBusyNoVyx_R->SetEnabled(true);
  } else {
    form.ApplyEditChangeRule(standardEdit, 0, form.ButtonBusyNo_W);
    form.ButtonBusyNo_R->SetEnabled(true);
  }
  ApplyConfirmationRule(form);
}

}  // namespace

void TFormMain::EditBusyNoOneChange(TComponent*) {
  BusyNumberChange(*this, EditBusyNoOne, EditBusyNoOneVyx);
}
void TFormMain::EditBusyNoTwoChange(TComponent*) {
  BusyNumberChange(*this, EditBusyNoTwo, EditBusyNoTwoVyx);
}
void TFormMain::EditBusyNoThreeChange(TComponent*) {
  BusyNumberChange(*this, EditBusyNoThree, EditBusyNoThreeVyx);
}
void TFormMain::EditBusyNoFourChange(TComponent*) {
  BusyNumberChange(*this, EditBusyNoFour, EditBusyNoFourVyx);
}

void TFormMain::EditConfirmationChange(TComponent*) {
  const std::string text = EditConfirmation->Text();
  // Emptying the edit, as when retyping the value, must not bring up the error dialog for an
  // invalid number.
  if (text.empty()) return;
  const std::optional<long> count = StrictInteger(text);
  if (!count) {
    Dialogs().ShowError(editor_rules::InvalidIntegerText(text));
    return;
  }
  // Only the upper end is limited here: 7 becomes 2.
  if (*count > 2) EditConfirmation->SetText("2");
  ButtonBusyNo_W->SetEnabled(true);
  ButtonBusyNo_R->SetEnabled(true);
}

void TFormMain::EditPinChange(TComponent*) {
  ApplyEditChangeRule(EditPin, 4, ButtonPin_W);
  ButtonPin_R->SetEnabled(true);
}

void TFormMain::EditPCNummerChange(TComponent*) {
  ApplyEditChangeRule(EditPCNummer, 0, ButtonPCNr_W);
  ButtonPCNr_R->SetEnabled(true);
}

void TFormMain::CheckBoxSpecLocReqChange(TComponent*) {
  GroupBoxPCNummer->SetEnabled(CheckBoxSpecLocReq->Checked());
  ButtonOptions_R->SetEnabled(true);
  ButtonOptions_W->SetEnabled(true);
}

// ---- Phrase. ----

void TFormMain::EditPhraseChange(TComponent*) {
  const std::string text = EditPhrase->Text();
  if (!text.empty()) {
    const std::optional<long> phrase = StrictInteger(text);
    if (!phrase) {
      Dialogs().ShowError(editor_rules::InvalidIntegerText(text));
      return;
    }
    // 300 becomes 255. The rule below reads the edit again, not the local copy, so it judges the
    // limited text. Text that is no integer has already returned above, leaving both buttons as
    // they were.
    if (*phrase >= 256) EditPhrase->SetText("255");
  }
  ApplyEditChangeRule(EditPhrase, 1, ButtonPhrase_W);
  ButtonPhrase_R->SetEnabled(true);
}

// ---- Range alarm. ----

void TFormMain::CheckBoxRangeOffClick(TComponent*) {
  const bool off = CheckBoxRangeOff->Checked();
  EditRangeAl->SetEnabled(!off);
  EditRangeRssi->SetEnabled(!off);
  ButtonRangeAl_R->SetEnabled(true);
  ButtonRangeAl_W->SetEnabled(true);
}

void TFormMain::EditRangeAlChange(TComponent*) {
  // Editing the threshold first unticks the off box, and a threshold of 0 ticks it again further
  // down. The order matters: unticking afterwards would undo what the zero asked for.
  if (CheckBoxRangeOff->Checked()) CheckBoxRangeOff->SetChecked(false);
  const std::string text = EditRangeAl->Text();
  if (!text.empty()) {
    const std::optional<long> threshold = StrictInteger(text);
    if (!threshold) {
      Dialogs().ShowError(editor_rules::InvalidIntegerText(text));
      return;
    }
    if (*threshold == 0) {
      CheckBoxRangeOff->SetChecked(true);
    } else if (*threshold >= 256) {
      EditRangeAl->SetText("255");
    }
  }
  ApplyEditChangeRule(EditRangeAl, 1, ButtonRangeAl_W);
  ButtonRangeAl_R->SetEnabled(true);
}

void TFormMain::EditRangeRssiChange(TComponent*) {
  if (!EditRangeAl->Text().empty()) {
    const std::string text = EditRangeRssi->Text();
    const std::optional<long> limit = StrictInteger(text);
    if (!limit) {
      Dialogs().ShowError(editor_rules::InvalidIntegerText(text));
      return;
    }
    if (*limit >= 64) EditRangeRssi->SetText("63");
  }
  // The threshold and this limit share ButtonRangeAl_W, so its state follows whichever of the two
  // edits was changed last.
  ApplyEditChangeRule(EditRangeRssi, 1, ButtonRangeAl_W);
  ButtonRangeAl_R->SetEnabled(true);
}

// ---- Tramveko protocol and feature pack. ----

void TFormMain::CheckBoxTKProtokollClick(TComponent*) {
  ButtonTK_R->SetEnabled(true);
  ButtonTK_W->SetEnabled(true);
  GroupBoxTK->SetEnabled(CheckBoxTKProtokoll->Checked());
}

void TFormMain::EditFeaturePackChange(TComponent*) {
  if (CheckBoxTKProtokoll->Checked()) {
    // The feature pack cannot be changed under the Tramveko protocol.
    ButtonFeaturePack_W->SetVisible(true);
    // The typed text stays in the edit; only writing it is blocked. The return below keeps
    // ApplyEditChangeRule from turning the button on again.
    ButtonFeaturePack_W->SetEnabled(false);
    ShowStatus(Text("labelStatus17"), clRed);
    return;
  }
  ApplyEditChangeRule(EditFeaturePack, 4, ButtonFeaturePack_W);
  ButtonFeaturePack_R->SetEnabled(true);
}
