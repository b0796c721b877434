/*
 * Turns clicks on the read and write buttons into commands for the handset and walks through the
 * read-all and write-all runs. Reads go straight to the link, while writes gather their values
 * from the controls, have them encoded and pass through SendWrite, which sends the command or
 * reports that the value does not fit. A write button's enabled state doubles as the marker that
 * its value still has to be written. The runs keep their position in run_ and advance one call at
 * a time as answers arrive, so a step must leave that state correct before it returns. Resets ask
 * for confirmation before anything is changed or sent.
 */
#include "dialogue/actions.h"

#include <algorithm>
#include <initializer_list>

#include "dialogue/answer_text.h"
#include "dialogue/command_fields.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"

using command_set::TCommandId;

// Stores references only, so every object passed in must outlive this one.
TActions::TActions(TMainControls& controls, TProgramState& state, TDialogueRun& run,
                   const TLanguageCatalogue& language, TShell& shell, TLayouts& layouts,
                   TTrace& trace, TLink& link, IDialogs& dialogs)
    : c_(controls),
      state_(state),
      run_(run),
      language_(language),
      shell_(shell),
      layouts_(layouts),
      trace_(trace),
      link_(link),
      dialogs_(dialogs) {}

// ---- Reads. ----

void TActions::ButtonAc_RClick(TComponent*) {
  // The check box selects the command here just as it shapes the write in ButtonAc_WClick, so its
  // state at the moment of the click counts.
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
  // Set before the send, so that the flag already stands when the answer arrives and the further
  // registers of this group can follow.
  run_.ReadChain = true;
  link_.SendWithState(TCommandId::TramvekoProtocolRead);
}
void TActions::ButtonTemperature_RClick(TComponent*) {
  // The command depends on the firmware text shown in the window, so the firmware should have been
  // read before this button is used.
  link_.SendWithState(command_set::TemperatureReadFor(c_.EditFirmware->Text()));
}
void TActions::ButtonShocks_RClick(TComponent*) {
  run_.ReadChain = true;
  link_.SendWithState(TCommandId::ShockRead);
}
void TActions::ButtonBusyNo_RClick(TComponent*) {
  run_.ReadChain = true;
  // This read carries an index, so its text is built rather than looked up by id and goes through
  // SendWrite like a write. It starts with number 0; the others follow from the answers.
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
  // The text already contains the values, so only the answer handler is looked up by id. Text and
  // id must therefore belong to the same command.
  if (command) {
    link_.SendWithState(*command, command_set::CommandHandler(id));
    return;
  }
  // The editors' value does not fit the handset's field: nothing half-made is sent and
  // the write marker stays. A write-all run goes on with the other marked values and
  // reports this at its end instead of "done".
  trace_.AppendTrace(trace_.Stamp() + ">: not sent, the value does not fit: " +
                     std::string(command_set::FindCommand(id)->text) + "\n");
  if (run_.WriteAllBudget > 0) run_.WriteRefused = true;
  // Callers set their chain flag before calling, and with nothing sent there is no answer to
  // continue the chain. Leaving a flag set would let the answer to some later command pick up a
  // sequence that never began.
  run_.ReadChain = false;
  run_.WriteChain = false;
  shell_.ShowStatus(language_.Text(text_key::labelNotWritable), clRed);
}

template <class TToWrite>
void TActions::SendHeldWrite(TToWrite toWrite, TCommandId id) {
  // The old length separates this write's replacements from earlier ones. With 2 entries before
  // and one added by toWrite, only index 2 is traced below.
  const std::size_t before = run_.Replaced.size();
  const auto reg = toWrite(run_.Replaced);
  // A missing register is passed on as an empty command, so SendWrite handles the refusal in one
  // place.
  SendWrite(reg ? command_set::Encode(*reg) : std::nullopt, id);
  // Without a register nothing was replaced on the handset, so entries added by toWrite are
  // dropped again. The loop below then starts at the end of the list and traces nothing.
  if (!reg) run_.Replaced.resize(before);
  for (std::size_t i = before; i < run_.Replaced.size(); ++i) {
    trace_.AppendTrace(trace_.Stamp() + ">: " + held_values::Sentence(run_.Replaced[i]) + "\n");
  }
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
  // Number and check box must come from the same layout, since each layout has its own pair.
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
  // Passes on whether the level editor is enabled, not its text; the level itself comes from
  // ScrollBarNiveau.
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
  // Must come before SendWrite, which clears the flag on a refusal; set afterwards, it would
  // survive a write that was never sent. The DTMF half follows through SendTramvekoDtmfWrite.
  run_.WriteChain = true;
  SendWrite(command_set::TramvekoProtocolWrite(c_.CheckBoxTKProtokoll->Checked(),
                                               c_.ScrollBarTK_BS_Anzahl->Position(),
                                               c_.ScrollBarTK_BS_Laenge->Position()),
            TCommandId::TramvekoProtocolWrite);
}
void TActions::ButtonShocks_WClick(TComponent*) {
  run_.WriteChain = true;
  SendHeldWrite(
      [this](auto& replaced) {
        return held_values::ShockToWrite(run_.Held, c_.CheckBoxShocks1->Checked(),
                                         c_.ScrollBarShocksSecMorvan->Position(), replaced);
      },
      TCommandId::ShockWrite);
}
void TActions::ButtonBusyNo_WClick(TComponent*) {
  run_.WriteChain = true;
  // Sends only the first number; the answer handlers send the remaining ones and the busy
  // handling.
  SendBusyNumberWrite(0, (state_.VyxLayout ? c_.EditBusyNoOneVyx : c_.EditBusyNoOne)->Text());
}
void TActions::ButtonOffHook_WClick(TComponent*) {
  // Mode 3 is the fallback: it results whenever none of the first three buttons is checked,
  // including when no button is checked at all.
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
  // Bit 0 must be set: 0x13 is sent unless the state already holds 19, while 0x14 is never sent.
  // Text that gives no value is passed over without SendWrite's refusal message.
  if (value && (*value & 1) != 0 && static_cast<long>(*value) != state_.FeaturePackValue) {
    SendWrite(command_set::FeaturePackWrite(static_cast<long>(*value)),
              TCommandId::FeaturePackWrite);
  }
  // Nothing may have been sent, so no answer could clear the marker; left enabled, the button
  // would come up again in each later step of a write-all run.
  c_.ButtonFeaturePack_W->SetEnabled(false);
}
void TActions::ButtonPhrase_WClick(TComponent*) {
  SendWrite(command_set::PhraseWrite(c_.EditPhrase->Text()), TCommandId::PhraseWrite);
}
void TActions::ButtonDialPause_WClick(TComponent*) {
  if (state_.VyxLayout) return;  // the Vyx page has no dial pause
  // The check box gives only on or off; the pause value comes from the run state, not from a
  // control.
  SendWrite(command_set::DialPauseWrite(c_.CheckBoxDialPause->Checked(), run_.DialPauseValue),
            TCommandId::DialPauseWrite);
}
void TActions::ButtonGroupRing_WClick(TComponent*) {
  // The position of the entry is handed over, not its text, so reordering the list would change
  // what is written.
  SendWrite(command_set::RingWrite(c_.CheckBoxGroupRing->Checked(),
                                   c_.ComboBoxRingType->ItemIndex()),
            TCommandId::RingWrite);
}

// Leaves WriteChain as ButtonTK_WClick set it; only a refusal in SendWrite ends the chain here.
void TActions::SendTramvekoDtmfWrite() {
  SendHeldWrite(
      [this](auto& replaced) {
        return held_values::DtmfToWrite(run_.Held, c_.ScrollBarTK_DTMF_On->Position(),
                                        c_.ScrollBarTK_DTMF_Off->Position(),
                                        c_.ScrollBarTK_DTMF_Vol->Position(), replaced);
      },
      TCommandId::TramvekoDtmfWrite);
}
// The mask comes from the caller, while the two times are read from the scroll bars at the moment
// of sending, not at the moment of the click that began the chain.
void TActions::SendSensorWrite(int sensorMask) {
  SendHeldWrite(
      [this, sensorMask](auto& replaced) {
        return held_values::SensorsToWrite(run_.Held, c_.ScrollBarPreAlarm->Position(),
                                           c_.ScrollBarHorizontalSec->Position(), sensorMask,
                                           replaced);
      },
      TCommandId::SensorWrite);
}
// Shared by the click, which sends index 0, and by the answer handlers, which choose the later
// indexes and numbers themselves.
void TActions::SendBusyNumberWrite(int index, const std::string& number) {
  SendWrite(command_set::BusyNumberWrite(index, number), TCommandId::BusyNumberWrite);
}
void TActions::SendBusyHandlingWrite() {
  SendHeldWrite(
      [this](auto& replaced) {
        return held_values::BusyHandlingToWrite(run_.Held, c_.CheckBoxConfirmation->Checked(),
                                                c_.ScrollBarBusyTimer->Position(), replaced);
      },
      TCommandId::BusyHandlingWrite);
}

// ---- Runs. ----

void TActions::ButtonAll_RClick(TComponent*) {
  // Answers drive the run, so it may begin only when the link is free to take its first command.
  if (state_.LinkState != TLinkState::Ready) return;
  run_.TickCounter = 0;
  // Ends a write-all run that is still open: with a budget of 0, WriteAllStep returns at once.
  // ButtonAll_WClick clears ReadAllStep for the same reason, so the two runs exclude each other.
  run_.WriteAllBudget = 0;
  ButtonSerialNumber_RClick(c_.ButtonSerialNumber_R);
  run_.ReadAllStep = 1;
}

void TActions::ButtonAll_WClick(TComponent*) {
  if (state_.LinkState != TLinkState::Ready) return;
  run_.TickCounter = 0;
  run_.ReadAllStep = 0;
  run_.WriteAllBudget = kWriteAllBudget;
  // Forgets the buttons refused in an earlier run; otherwise a value corrected since then would
  // still be skipped.
  refusedInRun_.clear();
  WriteAllStep();
}

void TActions::ReadAllStepRead() {
  using Read = void (TActions::*)(TComponent*);
  // The order of the read-all run: step 1 (the identity) is sent by whoever starts the
  // run (read all, a connection, a factory reset); each answer moves the run one step
  // on and sends the read of the new step. The shock step reads the shock and sensor
  // registers, the busy step the four busy numbers and the busy handling, the
  // Tramveko step its protocol and DTMF registers.
  static constexpr Read kReads[kLastReadAllStep] = {
      &TActions::ButtonSerialNumber_RClick,  // 1
      &TActions::ButtonFirmware_RClick,      // 2
      &TActions::ButtonFeaturePack_RClick,   // 3
      &TActions::ButtonAc_RClick,            // 4
      &TActions::ButtonPark_RClick,          // 5
      &TActions::ButtonSari_RClick,          // 6
      &TActions::ButtonAlarmNr_RClick,       // 7
      &TActions::ButtonPin_RClick,           // 8
      &TActions::ButtonLsVol_RClick,         // 9
      &TActions::ButtonRangeAl_RClick,       // 10
      &TActions::ButtonOptions_RClick,       // 11
      &TActions::ButtonOffHook_RClick,       // 12
      &TActions::ButtonShocks_RClick,        // 13
      &TActions::ButtonBusyNo_RClick,        // 14
      &TActions::ButtonTK_RClick,            // 15
      &TActions::ButtonPhrase_RClick,        // 16
      &TActions::ButtonDialPause_RClick,     // 17
      &TActions::ButtonGroupRing_RClick,     // 18
      &TActions::ButtonBattery_RClick,       // 19
  };
  // Steps count from 1 and the table from 0, so step 15 calls entry 14, the Tramveko read. The
  // sender passed is null, which is fine because the read handlers ignore it.
  const int step = run_.ReadAllStep;
  // Step 20, one past the battery, ends the run here by going back to 0.
  if (step < 1 || step > kLastReadAllStep) {
    run_.ReadAllStep = 0;
    return;
  }
  (this->*kReads[step - 1])(nullptr);
}

// Each call scans the table from the top and stops after the first action that leaves the link
// busy. Progress lies in the buttons' enabled state, not in an index, so a value marked during the
// run is still picked up.
void TActions::WriteAllStep() {
  if (run_.WriteAllBudget <= 0) return;
  // Counts calls, which bounds the run even if a marker never clears. The table has 14 rows, so 15
  // leaves one call to find nothing marked and go on to the busy numbers.
  --run_.WriteAllBudget;
  struct Write {
    TButton* button;
    void (TActions::*action)(TComponent*);
  };
  // ButtonPCNr_W is not in the table below, so a marked PC number is written only by its own
  // button.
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
    // A null button stands for a row that does not apply to this layout and must be tested before
    // Enabled is called.
    if (!write.button || !write.button->Enabled()) continue;
    // A refused value keeps its marker, so its button is still enabled; the list keeps the run
    // from trying it again.
    if (std::find(refusedInRun_.begin(), refusedInRun_.end(), write.button) !=
        refusedInRun_.end()) {
      continue;
    }
    const bool refusedBefore = run_.WriteRefused;
    (this->*write.action)(write.button);
    if (run_.WriteRefused && !refusedBefore) refusedInRun_.push_back(write.button);
    // Its answer continues the run. A write that sent nothing (an unchanged feature
    // pack, the dial pause of the Vyx layout, a value that does not fit) has no answer
    // to wait for: the run goes on with the next marked value instead of stalling.
    if (state_.LinkState != TLinkState::Ready || run_.WriteAllBudget <= 0) return;
  }
  // The busy numbers come last because they form a chain of their own. With the budget already 0,
  // a later WriteAllStep call does nothing, and WriteChain carries them on.
  run_.WriteAllBudget = 0;
  TButton* busy = vyx ? c_.ButtonBusyNoVyx_W : c_.ButtonBusyNo_W;
  if (busy->Enabled()) ButtonBusyNo_WClick(busy);
}

// ---- Resets, manual command, test loop. ----

bool TActions::ResetConfirmed(TComponent* button) {
  // Every reset asks first, naming itself and the handset; Cancel is the default, so
  // Enter or Escape leaves the handset and the editors as they are.
  const auto* caption = dynamic_cast<const TButton*>(button);
  // The cast gives null for a null pointer or a component that is not a button; the component's
  // name then stands in for the caption where there is one.
  std::string name = caption ? caption->Caption() : std::string();
  if (name.empty() && button) name = button->Name();
  // The serial number as the window shows it (with its IPEI check character), so that
  // the technician can hold it against the handset's label.
  const bool vyx = state_.VyxLayout;
  std::string serial = (vyx ? c_.EditSerialNumberVyx : c_.EditSerialNumber)->Text();
  const std::string& check = (vyx ? c_.EditIPEICsVyx : c_.EditIPEICs)->Text();
  // A no-break space keeps the check character on the number's line.
  if (!serial.empty() && !check.empty()) serial += "\xc2\xa0" + check;
  if (serial.empty() && state_.IdentifiedSerialNumber != 0) {
    // Pads to seven digits, so 12345 is shown as 0012345. An identified number of 0 counts as
    // unknown and leaves the dash below.
    serial = dialogue_text::Format("%07ld", static_cast<long>(state_.IdentifiedSerialNumber));
  }
  if (serial.empty()) serial = "-";
  // The name fills %1 and the serial number %2, so a translation may place them in either order.
  const std::string text = dialogue_text::Fill(
      language_.TextOr(text_key::labelAskReset, "%1: handset %2. This cannot be undone."),
      {name, serial});
  TQuestion question;
  question.text = text;
  question.okCaption = name;
  question.defaultButton = TQuestionButton::Cancel;
  if (dialogs_.Confirm(question)) return true;
  trace_.AppendTrace(name + ": cancelled, nothing sent\n");
  return false;
}

void TActions::ButtonTagResClick(TComponent* Sender) {
  if (!ResetConfirmed(Sender)) return;
  // The callback is optional, and calling an empty std::function would throw.
  if (OnReset) OnReset(TCommandId::HandsetReset);
  link_.SendWithState(TCommandId::HandsetReset);
  (c_.CheckBoxEasy->Checked() ? c_.EditParkHex : c_.EditParkHexVyx)->SetText("");
}

// The order matters: OnReset needs the editors as they were, so it runs before LayoutReset, and
// the command goes out last. ButtonTagResClick differs in leaving the layout alone.
void TActions::FactoryReset(TCommandId reset, TComponent* button) {
  if (!ResetConfirmed(button)) return;
  if (OnReset) OnReset(reset);
  layouts_.LayoutReset();
  link_.SendWithState(reset);
}
void TActions::ButtonTagFactoryResClick(TComponent* Sender) {
  FactoryReset(TCommandId::FactoryReset, Sender);
}
void TActions::ButtonTagFactoryResParamClick(TComponent* Sender) {
  FactoryReset(TCommandId::FactoryResetParameters, Sender);
}
void TActions::ButtonTAGFactoryCompleteResClick(TComponent* Sender) {
  FactoryReset(TCommandId::FactoryResetComplete, Sender);
}

void TActions::ButtonManualCommandClick(TComponent*) {
  // Typed text takes the same path as the writes, so a command that cannot be built is traced and
  // shown in the status line instead of being sent.
  SendWrite(command_set::ManualCommand(c_.EditManualCommand->Text()), TCommandId::ManualCommand);
}

void TActions::ButtonTestLoopClick(TComponent*) {
  // Only the first step is sent here; the flag lets its answer lead on to the next.
  run_.ReadChain = true;
  link_.SendWithState(TCommandId::TestLoopStep1);
}
