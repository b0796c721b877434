#include "editors/options.h"

#include <optional>
#include <string>

#include "editors/editor_limits.h"
#include "editors/editor_rules.h"

TOptionEditors::TOptionEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

// ---- Markers ----

// The options word is written from the Morvan boxes, whichever page's box changed.
void TOptionEditors::MarkMorvanOptions() {
  c_.ButtonOptionsMorvan_R->SetEnabled(true);
  c_.ButtonOptionsMorvan_W->SetEnabled(true);
}

void TOptionEditors::MarkOptions() {
  c_.ButtonOptions_R->SetEnabled(true);
  c_.ButtonOptions_W->SetEnabled(true);
}

void TOptionEditors::MarkShocks() {
  c_.ButtonShocksMorvan_R->SetEnabled(true);
  c_.ButtonShocksMorvan_W->SetEnabled(true);
}

// ---- Option boxes ----

void TOptionEditors::CheckBoxDECTinChargeChange(TComponent*) { MarkMorvanOptions(); }
void TOptionEditors::CheckBoxIndToneOffChange(TComponent*) { MarkMorvanOptions(); }
void TOptionEditors::CheckBoxMicOffChange(TComponent*) { MarkMorvanOptions(); }
void TOptionEditors::CheckBoxIcCMicOffChange(TComponent*) { MarkMorvanOptions(); }
void TOptionEditors::CheckBoxBatLowChange(TComponent*) { MarkMorvanOptions(); }
void TOptionEditors::CheckBoxSilentAlarmKavoSoSChange(TComponent*) { MarkMorvanOptions(); }

// Hospital mode excludes the movement sensors and the personal alarm. Whichever page's
// box was clicked, the KavoSoS box decides.
void TOptionEditors::CheckBoxHospitalChange(TComponent*) {
  MarkMorvanOptions();
  if (!c_.CheckBoxHospitalKavoSoS->Checked()) {
    if (!c_.CheckBoxPersonalAlarmKV->Enabled()) c_.CheckBoxPersonalAlarmKV->SetEnabled(true);
    return;
  }
  // Filled in from the handset or a file, the other settings stay as they are given.
  if (context_.state.FillingEditors) {
    c_.CheckBoxPersonalAlarmKV->SetEnabled(false);
    return;
  }
  c_.CheckBoxShocks1->SetChecked(false);
  c_.CheckBoxShocks2->SetChecked(false);
  c_.CheckBoxHorizontal->SetChecked(false);
  c_.CheckBoxAccelerometer->SetChecked(false);
  c_.CheckBoxPersonalAlarmKV->SetEnabled(false);
  c_.CheckBoxPersonalAlarmKV->SetChecked(false);
}

// The personal alarm excludes the quick alarm and the call confirmation.
void TOptionEditors::CheckBoxPersonalAlarmChange(TComponent*) {
  MarkMorvanOptions();
  if (c_.CheckBoxPersonalAlarmKV->Checked() && !context_.state.FillingEditors) {
    c_.CheckBoxQuickAlarm->SetChecked(false);
    c_.CheckBoxConfirmation->SetChecked(false);
  }
}

// Quick alarm and microphone delay belong to the phrase feature: a handset without it
// (phrase edit disabled) takes no write of them.
void TOptionEditors::CheckBoxQuickAlarmChange(TComponent*) {
  if (c_.EditPhrase->Enabled()) MarkMorvanOptions();
  if (c_.CheckBoxQuickAlarm->Checked() && !context_.state.FillingEditors) {
    c_.CheckBoxPersonalAlarmKV->SetChecked(false);
  }
}

void TOptionEditors::CheckBoxMicDelayChange(TComponent*) {
  if (c_.EditPhrase->Enabled()) MarkMorvanOptions();
}

void TOptionEditors::CheckBoxBeaconChange(TComponent*) {
  MarkOptions();
  if (c_.CheckBoxBeacon->Checked()) c_.CheckBoxSMSonEvent->SetChecked(true);
}

// An event is reported by SMS or by call, at least one of the two.
void TOptionEditors::CheckBoxSMSonEventChange(TComponent*) {
  MarkOptions();
  if (!c_.CheckBoxSMSonEvent->Checked()) c_.CheckBoxCallOnEvent->SetChecked(true);
}

void TOptionEditors::CheckBoxCallOnEventChange(TComponent*) {
  MarkOptions();
  if (!c_.CheckBoxCallOnEvent->Checked()) c_.CheckBoxSMSonEvent->SetChecked(true);
}

// A location alarm needs the beacon and goes out by SMS.
void TOptionEditors::CheckBoxSpecLocAlChange(TComponent*) {
  MarkOptions();
  if (c_.CheckBoxSpecLocAl->Checked()) {
    c_.CheckBoxBeacon->SetChecked(true);
    c_.CheckBoxSMSonEvent->SetChecked(true);
  }
}

void TOptionEditors::CheckBoxSpecLocReqChange(TComponent*) {
  // A location request goes to the PC number, so the number is only editable with it.
  c_.GroupBoxPCNummer->SetEnabled(c_.CheckBoxSpecLocReq->Checked());
  MarkOptions();
}

void TOptionEditors::CheckBoxTremblerChange(TComponent*) { MarkOptions(); }
void TOptionEditors::CheckBoxSpeechPhraseChange(TComponent*) { MarkOptions(); }
void TOptionEditors::CheckBoxVoiceOffClick(TComponent*) { MarkOptions(); }

// ---- Alarm sensors ----

// A shock mode needs a time: an empty time starts at the bar's minimum.
void TOptionEditors::OfferShockTime() {
  if (c_.EditShocksSecMorvan->Enabled()) return;
  if (c_.EditShocksSecMorvan->Text().empty()) {
    c_.EditShocksSecMorvan->SetText(std::to_string(c_.ScrollBarShocksSecMorvan->Min()));
    c_.ScrollBarShocksSecMorvan->SetPosition(c_.ScrollBarShocksSecMorvan->Min());
  }
  c_.EditShocksSecMorvan->SetEnabled(true);
  c_.ScrollBarShocksSecMorvan->SetEnabled(true);
}

// The two shock modes exclude each other; mode 1 (exclusive) also excludes the other
// movement sensors. Unchecking the other box runs its handler, which unchecks this one
// again in turn: checking one while the other is checked leaves both unchecked.
void TOptionEditors::ShockModeClick(TCheckBox* own, TCheckBox* other, bool exclusive) {
  const bool filling = context_.state.FillingEditors;
  if (other->Checked() && !filling) other->SetChecked(false);
  if (own->Checked()) {
    OfferShockTime();
    if (exclusive && !filling) {
      c_.CheckBoxHorizontal->SetChecked(false);
      c_.CheckBoxAccelerometer->SetChecked(false);
    }
    if (!filling) c_.CheckBoxHospitalKavoSoS->SetChecked(false);
  } else if (!other->Checked()) {
    c_.EditShocksSecMorvan->SetEnabled(false);
    c_.ScrollBarShocksSecMorvan->SetEnabled(false);
  }
  MarkShocks();
}

void TOptionEditors::CheckBoxShocks1Click(TComponent*) {
  ShockModeClick(c_.CheckBoxShocks1, c_.CheckBoxShocks2, true);
}

void TOptionEditors::CheckBoxShocks2Click(TComponent*) {
  ShockModeClick(c_.CheckBoxShocks2, c_.CheckBoxShocks1, false);
}

void TOptionEditors::CheckBoxHorizontalClick(TComponent*) {
  if (!context_.state.FillingEditors) {
    c_.CheckBoxHospitalKavoSoS->SetChecked(false);
    if (c_.CheckBoxShocks1->Checked()) c_.CheckBoxShocks1->SetChecked(false);
  }
  if (c_.CheckBoxHorizontal->Checked()) {
    if (c_.EditHorizontalSec->Text().empty()) {
      c_.EditHorizontalSec->SetText(std::to_string(c_.ScrollBarHorizontalSec->Min()));
      c_.ScrollBarHorizontalSec->SetPosition(c_.ScrollBarHorizontalSec->Min());
    }
    c_.EditHorizontalSec->SetEnabled(true);
    c_.ScrollBarHorizontalSec->SetEnabled(true);
  } else {
    c_.EditHorizontalSec->SetEnabled(false);
    c_.ScrollBarHorizontalSec->SetEnabled(false);
  }
  MarkShocks();
}

void TOptionEditors::CheckBoxAccelerometerClick(TComponent*) {
  if (!context_.state.FillingEditors) {
    c_.CheckBoxHospitalKavoSoS->SetChecked(false);
    if (c_.CheckBoxShocks1->Checked()) c_.CheckBoxShocks1->SetChecked(false);
  }
  MarkShocks();
}

void TOptionEditors::EditShocksSecChange(TComponent*) {
  const std::optional<int> seconds = editor_rules::ShockSeconds(c_.EditShocksSecMorvan->Text());
  if (KeepTypedText(c_.EditShocksSecMorvan, c_.ScrollBarShocksSecMorvan, seconds,
                    [this] { MarkShocks(); })) {
    return;
  }
  if (seconds) c_.ScrollBarShocksSecMorvan->SetPosition(*seconds);
}

void TOptionEditors::EditShocksSecDone(TComponent*) {
  FinishTypedText(c_.EditShocksSecMorvan, c_.ScrollBarShocksSecMorvan,
                  editor_rules::ShockSeconds(c_.EditShocksSecMorvan->Text()));
}

void TOptionEditors::ScrollShocksSecChange(TComponent*) {
  c_.EditShocksSecMorvan->SetText(std::to_string(c_.ScrollBarShocksSecMorvan->Position()));
  // A time chosen without a mode picks mode 2. Not while the dialogue fills the bar from
  // an answer: the handset's own modes follow, and picking one here would switch the
  // hospital mode off behind the technician's back.
  if (!context_.state.FillingEditors && !c_.CheckBoxShocks1->Checked() &&
      !c_.CheckBoxShocks2->Checked()) {
    c_.CheckBoxShocks2->SetChecked(true);
    c_.CheckBoxHospital->SetChecked(false);
  }
  MarkShocks();
}

void TOptionEditors::EditHorizontalSecChange(TComponent*) {
  const std::optional<int> seconds = editor_rules::HorizontalSeconds(c_.EditHorizontalSec->Text());
  if (KeepTypedText(c_.EditHorizontalSec, c_.ScrollBarHorizontalSec, seconds,
                    [this] { MarkShocks(); })) {
    return;
  }
  if (seconds) c_.ScrollBarHorizontalSec->SetPosition(*seconds);
}

void TOptionEditors::EditHorizontalSecDone(TComponent*) {
  FinishTypedText(c_.EditHorizontalSec, c_.ScrollBarHorizontalSec,
                  editor_rules::HorizontalSeconds(c_.EditHorizontalSec->Text()));
}

void TOptionEditors::ScrollBarHorizontalSecChange(TComponent*) {
  c_.EditHorizontalSec->SetText(std::to_string(c_.ScrollBarHorizontalSec->Position()));
  // As with the shock time: a time filled from an answer chooses no sensor.
  if (!context_.state.FillingEditors && !c_.CheckBoxHorizontal->Checked()) {
    c_.CheckBoxHorizontal->SetChecked(true);
  }
  MarkShocks();
}

void TOptionEditors::EditPreAlarmChange(TComponent*) {
  const std::optional<int> seconds = editor_rules::PreAlarmSeconds(c_.EditPreAlarm->Text());
  if (KeepTypedText(c_.EditPreAlarm, c_.ScrollBarPreAlarm, seconds, [this] { MarkShocks(); })) {
    return;
  }
  if (seconds) c_.ScrollBarPreAlarm->SetPosition(*seconds);
}

void TOptionEditors::EditPreAlarmDone(TComponent*) {
  FinishTypedText(c_.EditPreAlarm, c_.ScrollBarPreAlarm,
                  editor_rules::PreAlarmSeconds(c_.EditPreAlarm->Text()));
}

void TOptionEditors::ScrollBarPreAlarmChange(TComponent*) {
  c_.EditPreAlarm->SetText(std::to_string(c_.ScrollBarPreAlarm->Position()));
  MarkShocks();
}

// ---- Off-hook ----

void TOptionEditors::RadioButtonOffHookClick(TComponent*) {
  c_.ButtonOffHook_R->SetEnabled(true);
  c_.ButtonOffHook_W->SetEnabled(true);
}

void TOptionEditors::EditOnHookChange(TComponent*) {
  const std::optional<std::string> replacement =
      editor_rules::OnHookReplacement(c_.EditOnHook->Text());
  if (replacement) c_.EditOnHook->SetText(*replacement);
  c_.ButtonOffHook_R->SetEnabled(true);
  c_.ButtonOffHook_W->SetEnabled(true);
}
