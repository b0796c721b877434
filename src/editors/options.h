// Options and alarm sensors: the option boxes and the sensors with their times.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

// Receives the events of the option, alarm-sensor and off-hook controls in one object. The table
// below the class pairs a control name and an event kind with a public method, and the methods
// share the controls through c_ and the editor context through context_. Where one setting has two
// boxes, such as CheckBoxMicOff and CheckBoxMicOffMorvan, both rows lead to the same method. A
// sensor time has change methods for its edit and its bar, and one more for the end of editing.
// The private helpers have no rows, so events reach them only by way of the public methods.
class TOptionEditors {
public:
  // The context comes in by const reference but context_ is a value, so the object works with its
  // own copy of the struct. The explicit keeps a bare context from being converted into an editor
  // group in a call.
  explicit TOptionEditors(const TEditorContext& context);

  // Option boxes.
  void CheckBoxDECTinChargeChange(TComponent* Sender);
  // Bound to CheckBoxIndToneOff and CheckBoxIndToneOffMorvan, so an edit here affects both boxes.
  // Despite the Change in its name, the event is OnClick.
  void CheckBoxIndToneOffChange(TComponent* Sender);
  void CheckBoxMicOffChange(TComponent* Sender);
  void CheckBoxIcCMicOffChange(TComponent* Sender);
  void CheckBoxBatLowChange(TComponent* Sender);
  void CheckBoxHospitalChange(TComponent* Sender);
  // The second box bound here is CheckBoxPersonalAlarmKV, so a search for the suffix KavoSoS does
  // not find this pair.
  void CheckBoxPersonalAlarmChange(TComponent* Sender);
  // Bound to a single box: KavoSoS belongs to that box's own name, and there is no plain twin.
  void CheckBoxSilentAlarmKavoSoSChange(TComponent* Sender);
  void CheckBoxQuickAlarmChange(TComponent* Sender);
  void CheckBoxMicDelayChange(TComponent* Sender);
  void CheckBoxBeaconChange(TComponent* Sender);
  void CheckBoxSMSonEventChange(TComponent* Sender);
  void CheckBoxCallOnEventChange(TComponent* Sender);
  void CheckBoxSpecLocAlChange(TComponent* Sender);
  void CheckBoxSpecLocReqChange(TComponent* Sender);
  void CheckBoxTremblerChange(TComponent* Sender);
  void CheckBoxSpeechPhraseChange(TComponent* Sender);
  void CheckBoxVoiceOffClick(TComponent* Sender);

  // Alarm sensors.
  void CheckBoxShocks1Click(TComponent* Sender);
  void CheckBoxShocks2Click(TComponent* Sender);
  void CheckBoxHorizontalClick(TComponent* Sender);
  void CheckBoxAccelerometerClick(TComponent* Sender);
  // Runs on text changes of EditShocksSec and EditShocksSecMorvan, so it can meet half-typed
  // numbers: typing 120 passes through 1 and 12 first.
  void EditShocksSecChange(TComponent* Sender);
  // Bound to the end of editing of EditShocksSecMorvan, when the number is complete.
  void EditShocksSecDone(TComponent* Sender);
  // Serves two bars with unlike names, ScrollShocksSec and ScrollBarShocksSecMorvan; the table
  // rows, not the spelling, decide which bar arrives here.
  void ScrollShocksSecChange(TComponent* Sender);
  void EditHorizontalSecChange(TComponent* Sender);
  void EditHorizontalSecDone(TComponent* Sender);
  void ScrollBarHorizontalSecChange(TComponent* Sender);
  void EditPreAlarmChange(TComponent* Sender);
  void EditPreAlarmDone(TComponent* Sender);
  void ScrollBarPreAlarmChange(TComponent* Sender);

  // Off-hook behaviour.
  void RadioButtonOffHookClick(TComponent* Sender);
  // This edit has a change row and no row for the end of editing, so it must cope with unfinished
  // numbers.
  void EditOnHookChange(TComponent* Sender);

private:
  // The private helpers cannot be put in the table: its rows are written outside the class, where
  // private members cannot be named.
  void MarkMorvanOptions();
  void MarkOptions();
  void MarkShocks();
  // Both boxes come in as arguments, so one body can serve either box with the roles swapped.
  void ShockModeClick(TCheckBox* own, TCheckBox* other, bool exclusive);
  void OfferShockTime();

  TEditorContext context_;
  // A reference is bound once, at construction, so the controls must outlive this object and the
  // class cannot be assigned.
  TMainControls& c_;
};

// Name and kind together identify a row: EditShocksSecMorvan stands here twice, and OnChange and
// OnEditingDone lead to different methods. The compiler checks the method pointers but not the
// quoted names, so renaming a control means renaming its row too.
inline constexpr TEventRow<TOptionEditors> kOptionEditorEvents[] = {
    {"CheckBoxDECTinCharge",        TEventKind::OnClick, &TOptionEditors::CheckBoxDECTinChargeChange},
    {"CheckBoxDECTinChargeMorvan",  TEventKind::OnClick, &TOptionEditors::CheckBoxDECTinChargeChange},
    {"CheckBoxIndToneOff",          TEventKind::OnClick, &TOptionEditors::CheckBoxIndToneOffChange},
    {"CheckBoxIndToneOffMorvan",    TEventKind::OnClick, &TOptionEditors::CheckBoxIndToneOffChange},
    {"CheckBoxMicOff",              TEventKind::OnClick, &TOptionEditors::CheckBoxMicOffChange},
    {"CheckBoxMicOffMorvan",        TEventKind::OnClick, &TOptionEditors::CheckBoxMicOffChange},
    {"CheckBoxIcCMicOff",           TEventKind::OnClick, &TOptionEditors::CheckBoxIcCMicOffChange},
    {"CheckBoxIcCMicOffMorvan",     TEventKind::OnClick, &TOptionEditors::CheckBoxIcCMicOffChange},
    {"CheckBoxBatLow",              TEventKind::OnClick, &TOptionEditors::CheckBoxBatLowChange},
    {"CheckBoxBatLowKavoSoS",       TEventKind::OnClick, &TOptionEditors::CheckBoxBatLowChange},
    {"CheckBoxHospital",            TEventKind::OnClick, &TOptionEditors::CheckBoxHospitalChange},
    {"CheckBoxHospitalKavoSoS",     TEventKind::OnClick, &TOptionEditors::CheckBoxHospitalChange},
    {"CheckBoxPersonalAlarm",       TEventKind::OnClick, &TOptionEditors::CheckBoxPersonalAlarmChange},
    {"CheckBoxPersonalAlarmKV",     TEventKind::OnClick, &TOptionEditors::CheckBoxPersonalAlarmChange},
    {"CheckBoxSilentAlarmKavoSoS",  TEventKind::OnClick, &TOptionEditors::CheckBoxSilentAlarmKavoSoSChange},
    {"CheckBoxQuickAlarm",          TEventKind::OnClick, &TOptionEditors::CheckBoxQuickAlarmChange},
    {"CheckBoxMicDelay",            TEventKind::OnClick, &TOptionEditors::CheckBoxMicDelayChange},
    {"CheckBoxBeacon",              TEventKind::OnClick, &TOptionEditors::CheckBoxBeaconChange},
    {"CheckBoxSMSonEvent",          TEventKind::OnClick, &TOptionEditors::CheckBoxSMSonEventChange},
    {"CheckBoxCallOnEvent",         TEventKind::OnClick, &TOptionEditors::CheckBoxCallOnEventChange},
    {"CheckBoxSpecLocAl",           TEventKind::OnClick, &TOptionEditors::CheckBoxSpecLocAlChange},
    {"CheckBoxSpecLocReq",          TEventKind::OnClick, &TOptionEditors::CheckBoxSpecLocReqChange},
    {"CheckBoxTrembler",            TEventKind::OnClick, &TOptionEditors::CheckBoxTremblerChange},
    {"CheckBoxSpeechPhrase",        TEventKind::OnClick, &TOptionEditors::CheckBoxSpeechPhraseChange},
    {"CheckBoxVoiceOff",            TEventKind::OnClick, &TOptionEditors::CheckBoxVoiceOffClick},
    {"CheckBoxShocks1",             TEventKind::OnClick, &TOptionEditors::CheckBoxShocks1Click},
    {"CheckBoxShocks2",             TEventKind::OnClick, &TOptionEditors::CheckBoxShocks2Click},
    {"CheckBoxHorizontal",          TEventKind::OnClick, &TOptionEditors::CheckBoxHorizontalClick},
    {"CheckBoxAccelerometer",       TEventKind::OnClick, &TOptionEditors::CheckBoxAccelerometerClick},
    {"EditShocksSec",               TEventKind::OnChange, &TOptionEditors::EditShocksSecChange},
    {"EditShocksSecMorvan",         TEventKind::OnChange, &TOptionEditors::EditShocksSecChange},
    {"EditShocksSecMorvan",         TEventKind::OnEditingDone, &TOptionEditors::EditShocksSecDone},
    {"ScrollShocksSec",             TEventKind::OnChange, &TOptionEditors::ScrollShocksSecChange},
    {"ScrollBarShocksSecMorvan",    TEventKind::OnChange, &TOptionEditors::ScrollShocksSecChange},
    {"EditHorizontalSec",           TEventKind::OnChange, &TOptionEditors::EditHorizontalSecChange},
    {"EditHorizontalSec",           TEventKind::OnEditingDone, &TOptionEditors::EditHorizontalSecDone},
    {"ScrollBarHorizontalSec",      TEventKind::OnChange, &TOptionEditors::ScrollBarHorizontalSecChange},
    {"EditPreAlarm",                TEventKind::OnChange, &TOptionEditors::EditPreAlarmChange},
    {"EditPreAlarm",                TEventKind::OnEditingDone, &TOptionEditors::EditPreAlarmDone},
    {"ScrollBarPreAlarm",           TEventKind::OnChange, &TOptionEditors::ScrollBarPreAlarmChange},
    {"RadioButtonOffHook_0",        TEventKind::OnClick, &TOptionEditors::RadioButtonOffHookClick},
    {"RadioButtonOffHook_1",        TEventKind::OnClick, &TOptionEditors::RadioButtonOffHookClick},
    {"RadioButtonOffHook_2",        TEventKind::OnClick, &TOptionEditors::RadioButtonOffHookClick},
    {"RadioButtonOffHook_3",        TEventKind::OnClick, &TOptionEditors::RadioButtonOffHookClick},
    {"EditOnHook",                  TEventKind::OnChange, &TOptionEditors::EditOnHookChange},
};
