#include "dialogue/actions.h"

#include <algorithm>
#include <initializer_list>

#include "dialogue/command_fields.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"

using command_set::TCommandId;

TActions::TActions(const TDialogueContext& context) : TDialoguePart(context) {}

// ---- Reads. ----

void TActions::ButtonAc_RClick(TComponent*) {
  link_.SendWithState(command_set::AccessCodeReadFor(c_.CheckBoxACFactory->Checked()));
}
void TActions::ButtonPark_RClick(TComponent*) { link_.SendWithState(TCommandId::ParkRead); }
void TActions::ButtonPCNr_RClick(TComponent*) { link_.SendWithState(TCommandId::PcNumberRead); }
void TActions::ButtonSari_RClick(TComponent*) { link_.SendWithState(TCommandId::SariRead); }
void TActions::ButtonAlarmNr_RClick(TComponent*) {
  link_.SendWithState(TCommandId::AlarmNumberRead);
}
void TActions::ButtonPin_RClick(TComponent*) { link_.SendWithState(TCommandId::PinRead); }
void TActions::ButtonLsVol_RClick(TComponent*) { link_.SendWithState(TCommandId::AudioRead); }
void TActions::ButtonRangeAl_RClick(TComponent*) { link_.SendWithState(TCommandId::RangeRead); }
void TActions::ButtonOptions_RClick(TComponent*) { link_.SendWithState(TCommandId::OptionsRead); }
void TActions::ButtonFirmware_RClick(TComponent*) {
  link_.SendWithState(TCommandId::FirmwareRead);
}
void TActions::ButtonSerialNumber_RClick(TComponent*) {
  link_.SendWithState(TCommandId::IdentityRead);
}
void TActions::ButtonBattery_RClick(TComponent*) { link_.SendWithState(TCommandId::BatteryRead); }
void TActions::ButtonTK_RClick(TComponent*) {
  state_.ReadChain = true;
  link_.SendWithState(TCommandId::TramvekoProtocolRead);
}
void TActions::ButtonTemperature_RClick(TComponent*) {
  link_.SendWithState(command_set::TemperatureReadFor(c_.EditFirmware->Text()));
}
void TActions::ButtonShocks_RClick(TComponent*) {
  state_.ReadChain = true;
  link_.SendWithState(TCommandId::ShockRead);
}
void TActions::ButtonBusyNo_RClick(TComponent*) {
  state_.ReadChain = true;
  SendWrite(command_set::BusyNumberRead(0), TCommandId::BusyNumberRead);
}
void TActions::ButtonOffHook_RClick(TComponent*) { link_.SendWithState(TCommandId::OffHookRead); }
void TActions::ButtonFeaturePack_RClick(TComponent*) {
  link_.SendWithState(TCommandId::FeaturePackRead);
}
void TActions::ButtonPhrase_RClick(TComponent*) { link_.SendWithState(TCommandId::PhraseRead); }
void TActions::ButtonDialPause_RClick(TComponent*) {
  link_.SendWithState(TCommandId::DialPauseRead);
}
void TActions::ButtonGroupRing_RClick(TComponent*) { link_.SendWithState(TCommandId::RingRead); }

// ---- Writes. ----

void TActions::SendWrite(const std::optional<std::string>& command, TCommandId id) {
  if (command) {
    link_.SendWithState(*command, command_set::CommandHandler(id));
    return;
  }
  // The editors' value does not fit the handset's field: nothing half-made is sent and
  // the write marker stays. A write-all run goes on with the other marked values and
  // reports this at its end instead of "done".
  trace_.AppendTrace(trace_.Stamp() + ">: not sent, the value does not fit: " +
                     std::string(command_set::FindCommand(id)->text) + "\n");
  if (state_.WriteAllBudget > 0) state_.WriteRefused = true;
  state_.ReadChain = false;
  state_.WriteChain = false;
  shell_.ShowStatus(language_.Text(text_key::labelNotWritable), clRed);
}

void TActions::ButtonAc_WClick(TComponent*) {
  SendWrite(command_set::AccessCodeWrite(c_.EditAc->Text(), c_.CheckBoxACFactory->Checked()),
            TCommandId::AccessCodeWrite);
}
void TActions::ButtonPCNr_WClick(TComponent*) {
  SendWrite(command_set::PcNumberWrite(c_.EditPCNummer->Text()), TCommandId::PcNumberWrite);
}
void TActions::ButtonSari_WClick(TComponent*) {
  SendWrite(command_set::SariWrite(c_.CheckBoxSariOff->Checked(), c_.ShowSARI->Text()),
            TCommandId::SariWrite);
}
void TActions::ButtonAlarmNr_WClick(TComponent*) {
  const bool vyx = state_.VyxLayout;
  SendWrite(command_set::AlarmNumberWrite(
                (vyx ? c_.EditAlarmNrVyx : c_.EditAlarmNr)->Text(),
                (vyx ? c_.CheckBoxAlarmNrVyx : c_.CheckBoxAlarmNr)->Checked()),
            TCommandId::AlarmNumberWrite);
}
void TActions::ButtonPin_WClick(TComponent*) {
  SendWrite(command_set::PinWrite(c_.EditPin->Text()), TCommandId::PinWrite);
}
void TActions::ButtonLsVol_WClick(TComponent*) {
  command_set::TAudioSettings audio;
  audio.levelEditorEnabled = c_.EditNiveau->Enabled();
  audio.microphone = c_.CheckBoxMic->Checked();
  audio.micGain = c_.ScrollBarMic->Position();
  audio.loudspeakerVolume = c_.ScrollBarLSVol->Position();
  audio.beep = c_.ScrollBarBeep->Position();
  audio.level = c_.ScrollBarNiveau->Position();
  audio.signalVolume = c_.ScrollBarSigVol->Position();
  SendWrite(command_set::AudioWrite(audio), TCommandId::AudioWriteWithLevel);
}
void TActions::ButtonRangeAl_WClick(TComponent*) {
  SendWrite(command_set::RangeWrite(c_.CheckBoxRangeOff->Checked(), c_.EditRangeAl->Text(),
                                    c_.EditRangeRssi->Text()),
            TCommandId::RangeWrite);
}
void TActions::ButtonOptions_WClick(TComponent*) {
  SendWrite(command_set::OptionsWrite(OptionsWordOf(c_)), TCommandId::OptionsWrite);
}
void TActions::ButtonTK_WClick(TComponent*) {
  state_.WriteChain = true;
  SendWrite(command_set::TramvekoProtocolWrite(c_.CheckBoxTKProtokoll->Checked(),
                                               c_.ScrollBarTK_BS_Anzahl->Position(),
                                               c_.ScrollBarTK_BS_Laenge->Position()),
            TCommandId::TramvekoProtocolWrite);
}
void TActions::ButtonShocks_WClick(TComponent*) {
  state_.WriteChain = true;
  SendWrite(command_set::ShockWrite(c_.CheckBoxShocks1->Checked(),
                                    c_.ScrollBarShocksSecMorvan->Position()),
            TCommandId::ShockWrite);
}
void TActions::ButtonBusyNo_WClick(TComponent*) {
  state_.WriteChain = true;
  SendBusyNumberWrite(0, (state_.VyxLayout ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne)->Text());
}
void TActions::ButtonOffHook_WClick(TComponent*) {
  const int mode = c_.RadioButtonOffHook_0->Checked()   ? 0
                   : c_.RadioButtonOffHook_1->Checked() ? 1
                   : c_.RadioButtonOffHook_2->Checked() ? 2
                                                        : 3;
  SendWrite(command_set::OffHookWrite(mode, c_.EditOnHook->Text()), TCommandId::OffHookWrite);
}
void TActions::ButtonFeaturePack_WClick(TComponent*) {
  // Only an odd value that differs from the handset's is written; the marker goes
  // in any case.
  const std::optional<std::uint64_t> value =
      command_set::ReadUnsigned(c_.EditFeaturePack->Text(), 16, 0xFFFF);
  if (value && (*value & 1) != 0 && static_cast<long>(*value) != state_.FeaturePackValue) {
    SendWrite(command_set::FeaturePackWrite(static_cast<long>(*value)),
              TCommandId::FeaturePackWrite);
  }
  c_.ButtonFeaturePack_W->SetEnabled(false);
}
void TActions::ButtonPhrase_WClick(TComponent*) {
  SendWrite(command_set::PhraseWrite(c_.EditPhrase->Text()), TCommandId::PhraseWrite);
}
void TActions::ButtonDialPause_WClick(TComponent*) {
  if (state_.VyxLayout) return;  // the Vyx page has no dial pause
  SendWrite(command_set::DialPauseWrite(c_.CheckBoxDialPause->Checked(), state_.DialPauseValue),
            TCommandId::DialPauseWrite);
}
void TActions::ButtonGroupRing_WClick(TComponent*) {
  SendWrite(command_set::RingWrite(c_.CheckBoxGroupRing->Checked(),
                                   c_.ComboBoxRingType->ItemIndex()),
            TCommandId::RingWrite);
}

void TActions::SendTramvekoDtmfWrite() {
  SendWrite(command_set::TramvekoDtmfWrite(c_.ScrollBarTK_DTMF_On->Position(),
                                           c_.ScrollBarTK_DTMF_Off->Position(),
                                           c_.ScrollBarTK_DTMF_Vol->Position()),
            TCommandId::TramvekoDtmfWrite);
}
void TActions::SendSensorWrite(int sensorMask) {
  SendWrite(command_set::SensorWrite(c_.ScrollBarPreAlarm->Position(),
                                     c_.ScrollBarHorizontalSec->Position(), sensorMask),
            TCommandId::SensorWrite);
}
void TActions::SendBusyNumberWrite(int index, const std::string& number) {
  SendWrite(command_set::BusyNumberWrite(index, number), TCommandId::BusyNumberWrite);
}
void TActions::SendBusyHandlingWrite() {
  SendWrite(command_set::BusyHandlingWrite(c_.CheckBoxConfirmation->Checked(),
                                           c_.ScrollBarBusyTimer->Position()),
            TCommandId::BusyHandlingWrite);
}

// ---- Runs. ----

void TActions::ButtonAll_RClick(TComponent*) {
  if (state_.LinkState != TLinkState::Ready) return;
  state_.TickCounter = 0;
  state_.WriteAllBudget = 0;
  ButtonSerialNumber_RClick(c_.ButtonSerialNumber_R);
  state_.ReadAllStep = 1;
}

void TActions::ButtonAll_WClick(TComponent*) {
  if (state_.LinkState != TLinkState::Ready) return;
  state_.TickCounter = 0;
  state_.ReadAllStep = 0;
  state_.WriteAllBudget = kWriteAllBudget;
  refusedInRun_.clear();
  WriteAllStep();
}

void TActions::WriteAllStep() {
  if (state_.WriteAllBudget <= 0) return;
  --state_.WriteAllBudget;
  struct Write {
    TButton* button;
    void (TActions::*action)(TComponent*);
  };
  const bool vyx = state_.VyxLayout;
  // The order in which marked values are written.
  const Write writes[] = {
      {c_.ButtonAc_W, &TActions::ButtonAc_WClick},
      {c_.ButtonSari_W, &TActions::ButtonSari_WClick},
      {vyx ? nullptr : c_.ButtonAlarmNr_W, &TActions::ButtonAlarmNr_WClick},
      {c_.ButtonPin_W, &TActions::ButtonPin_WClick},
      {c_.ButtonLsVol_W, &TActions::ButtonLsVol_WClick},
      {c_.ButtonRangeAl_W, &TActions::ButtonRangeAl_WClick},
      {c_.ButtonPhrase_W, &TActions::ButtonPhrase_WClick},
      {c_.ButtonOptionsMorvan_W, &TActions::ButtonOptions_WClick},
      {c_.ButtonOffHook_W, &TActions::ButtonOffHook_WClick},
      {c_.ButtonGroupRing_W, &TActions::ButtonGroupRing_WClick},
      {c_.ButtonTK_W, &TActions::ButtonTK_WClick},
      {c_.ButtonShocksMorvan_W, &TActions::ButtonShocks_WClick},
      {c_.ButtonFeaturePack_W, &TActions::ButtonFeaturePack_WClick},
      {c_.ButtonDialPause_W, &TActions::ButtonDialPause_WClick},
  };
  for (const Write& write : writes) {
    if (!write.button || !write.button->Enabled()) continue;
    if (std::find(refusedInRun_.begin(), refusedInRun_.end(), write.button) !=
        refusedInRun_.end()) {
      continue;
    }
    const bool refusedBefore = state_.WriteRefused;
    (this->*write.action)(write.button);
    if (state_.WriteRefused && !refusedBefore) refusedInRun_.push_back(write.button);
    // Its answer continues the run. A write that sent nothing (an unchanged feature
    // pack, the dial pause of the Vyx layout, a value that does not fit) has no answer
    // to wait for: the run goes on with the next marked value instead of stalling.
    if (state_.LinkState != TLinkState::Ready || state_.WriteAllBudget <= 0) return;
  }
  state_.WriteAllBudget = 0;
  TButton* busy = vyx ? c_.ButtonBusyNoVyx_W : c_.ButtonBusyNo_W;
  if (busy->Enabled()) ButtonBusyNo_WClick(busy);
}

// ---- Resets, manual command, test loop. ----

void TActions::ButtonTagResClick(TComponent*) {
  link_.SendWithState(TCommandId::HandsetReset);
  (c_.CheckBoxEasy->Checked() ? c_.EditParkHex : c_.EditParkHexVyx)->SetText("");
}

void TActions::FactoryReset(TCommandId reset) {
  layouts_.LayoutReset();
  link_.SendWithState(reset);
}
void TActions::ButtonTagFactoryResClick(TComponent*) { FactoryReset(TCommandId::FactoryReset); }
void TActions::ButtonTagFactoryResParamClick(TComponent*) {
  FactoryReset(TCommandId::FactoryResetParameters);
}
void TActions::ButtonTAGFactoryCompleteResClick(TComponent*) {
  FactoryReset(TCommandId::FactoryResetComplete);
}

void TActions::ButtonManualCommandClick(TComponent*) {
  SendWrite(command_set::ManualCommand(c_.EditManualCommand->Text()), TCommandId::ManualCommand);
}

void TActions::ButtonTestLoopClick(TComponent*) {
  state_.ReadChain = true;
  link_.SendWithState(TCommandId::TestLoopStep1);
}
