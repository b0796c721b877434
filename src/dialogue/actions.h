// What the technician's read and write buttons do to the handset: every read button
// ("_R") and write button ("_W"), read all and write all, the handset reset and the
// three factory resets, the manual command and the microphone/loudspeaker test loop.
// Each action ends in one send-with-state; the answer handlers (answers.h) show the
// result and, during a run, start the next step through this class.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/command_set.h"
#include "dialogue/link.h"
#include "dialogue/run_state.h"
#include "dialogue/trace.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/event_table.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"
#include "ui/text_table.h"

class TActions {
public:
  /// A write-all run starts with this many writes at most.
  static constexpr int kWriteAllBudget = 15;
  /// The read-all run's last step (the battery).
  static constexpr int kLastReadAllStep = 19;

  TActions(TMainControls& controls, TProgramState& state, TDialogueRun& run,
           const TLanguageCatalogue& language, TShell& shell, TLayouts& layouts, TTrace& trace,
           TLink& link, IDialogs& dialogs);

  /// Told when a confirmed reset (the handset's restart or a factory reset) is about to
  /// be sent, while the editors still show what the handset holds (the handset register
  /// records it).
  std::function<void(command_set::TCommandId reset)> OnReset;

  // Reads.
  void ButtonAc_RClick(TComponent* Sender);
  void ButtonPark_RClick(TComponent* Sender);
  void ButtonPCNr_RClick(TComponent* Sender);
  void ButtonSari_RClick(TComponent* Sender);
  void ButtonAlarmNr_RClick(TComponent* Sender);
  void ButtonPin_RClick(TComponent* Sender);
  void ButtonLsVol_RClick(TComponent* Sender);
  void ButtonRangeAl_RClick(TComponent* Sender);
  void ButtonOptions_RClick(TComponent* Sender);
  void ButtonFirmware_RClick(TComponent* Sender);
  void ButtonSerialNumber_RClick(TComponent* Sender);
  void ButtonBattery_RClick(TComponent* Sender);
  void ButtonTK_RClick(TComponent* Sender);
  void ButtonTemperature_RClick(TComponent* Sender);
  void ButtonShocks_RClick(TComponent* Sender);
  void ButtonBusyNo_RClick(TComponent* Sender);
  void ButtonOffHook_RClick(TComponent* Sender);
  void ButtonFeaturePack_RClick(TComponent* Sender);
  void ButtonPhrase_RClick(TComponent* Sender);
  void ButtonDialPause_RClick(TComponent* Sender);
  void ButtonGroupRing_RClick(TComponent* Sender);

  // Writes. ButtonPark_W writes nothing, so it has no handler.
  void ButtonAc_WClick(TComponent* Sender);
  void ButtonPCNr_WClick(TComponent* Sender);
  void ButtonSari_WClick(TComponent* Sender);
  void ButtonAlarmNr_WClick(TComponent* Sender);
  void ButtonPin_WClick(TComponent* Sender);
  void ButtonLsVol_WClick(TComponent* Sender);
  void ButtonRangeAl_WClick(TComponent* Sender);
  void ButtonOptions_WClick(TComponent* Sender);
  void ButtonTK_WClick(TComponent* Sender);
  void ButtonShocks_WClick(TComponent* Sender);
  void ButtonBusyNo_WClick(TComponent* Sender);
  void ButtonOffHook_WClick(TComponent* Sender);
  void ButtonFeaturePack_WClick(TComponent* Sender);
  void ButtonPhrase_WClick(TComponent* Sender);
  void ButtonDialPause_WClick(TComponent* Sender);
  void ButtonGroupRing_WClick(TComponent* Sender);

  // Runs, resets, manual command, test loop.
  void ButtonAll_RClick(TComponent* Sender);
  void ButtonAll_WClick(TComponent* Sender);
  void ButtonTagResClick(TComponent* Sender);
  void ButtonTagFactoryResClick(TComponent* Sender);
  void ButtonTagFactoryResParamClick(TComponent* Sender);
  void ButtonTAGFactoryCompleteResClick(TComponent* Sender);
  void ButtonManualCommandClick(TComponent* Sender);
  void ButtonTestLoopClick(TComponent* Sender);

  /// The next write of a write-all run (see actions.cpp).
  void WriteAllStep();
  /// The read of the read-all run's current step (see actions.cpp); none outside the
  /// steps 1 to kLastReadAllStep.
  void ReadAllStepRead();
  /// The second halves of the multi-command writes, sent by their answer handlers.
  void SendTramvekoDtmfWrite();
  void SendSensorWrite(int sensorMask);
  void SendBusyNumberWrite(int index, const std::string& number);
  void SendBusyHandlingWrite();

private:
  /// Sends a write built from the editors; a value that cannot be encoded sends
  /// nothing and keeps the write marker, and the status line says so (at the end of a
  /// write-all run, which goes on with the other marked values).
  void SendWrite(const std::optional<std::string>& command, command_set::TCommandId id);
  /// The write of a register whose held fields are kept: `toWrite` gives the register
  /// from the editors and the held values, adding each held value it replaces to the
  /// list it is given; those are traced.
  template <class TToWrite>
  void SendHeldWrite(TToWrite toWrite, command_set::TCommandId id);
  void FactoryReset(command_set::TCommandId reset, TComponent* button);
  /// Asks before a reset named by its button's caption; true when it may go ahead.
  bool ResetConfirmed(TComponent* button);

  /// The marked writes of the running write-all run whose values could not be sent.
  std::vector<TButton*> refusedInRun_;

  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TLayouts& layouts_;
  TTrace& trace_;
  TLink& link_;
  IDialogs& dialogs_;
};

// clang-format off
inline constexpr TEventRow<TActions> kActionEvents[] = {
    {"ButtonAc_R",              TEventKind::OnClick, &TActions::ButtonAc_RClick},
    {"ButtonPark_R",            TEventKind::OnClick, &TActions::ButtonPark_RClick},
    {"ButtonPCNr_R",            TEventKind::OnClick, &TActions::ButtonPCNr_RClick},
    {"ButtonSari_R",            TEventKind::OnClick, &TActions::ButtonSari_RClick},
    {"ButtonAlarmNr_R",         TEventKind::OnClick, &TActions::ButtonAlarmNr_RClick},
    {"ButtonPin_R",             TEventKind::OnClick, &TActions::ButtonPin_RClick},
    {"ButtonLsVol_R",           TEventKind::OnClick, &TActions::ButtonLsVol_RClick},
    {"ButtonRangeAl_R",         TEventKind::OnClick, &TActions::ButtonRangeAl_RClick},
    {"ButtonOptions_R",         TEventKind::OnClick, &TActions::ButtonOptions_RClick},
    {"ButtonOptionsMorvan_R",   TEventKind::OnClick, &TActions::ButtonOptions_RClick},
    {"ButtonFirmware_R",        TEventKind::OnClick, &TActions::ButtonFirmware_RClick},
    {"ButtonFirmwareVyx_R",     TEventKind::OnClick, &TActions::ButtonFirmware_RClick},
    {"ButtonSerialNumber_R",    TEventKind::OnClick, &TActions::ButtonSerialNumber_RClick},
    {"ButtonSerialNumberVyx_R", TEventKind::OnClick, &TActions::ButtonSerialNumber_RClick},
    {"ButtonBattery_R",         TEventKind::OnClick, &TActions::ButtonBattery_RClick},
    {"ButtonBatteryVyx_R",      TEventKind::OnClick, &TActions::ButtonBattery_RClick},
    {"ButtonTK_R",              TEventKind::OnClick, &TActions::ButtonTK_RClick},
    {"ButtonTemperature_R",     TEventKind::OnClick, &TActions::ButtonTemperature_RClick},
    {"ButtonShocks_R",          TEventKind::OnClick, &TActions::ButtonShocks_RClick},
    {"ButtonShocksMorvan_R",    TEventKind::OnClick, &TActions::ButtonShocks_RClick},
    {"ButtonBusyNo_R",          TEventKind::OnClick, &TActions::ButtonBusyNo_RClick},
    {"ButtonBusyNoVyx_R",       TEventKind::OnClick, &TActions::ButtonBusyNo_RClick},
    {"ButtonOffHook_R",         TEventKind::OnClick, &TActions::ButtonOffHook_RClick},
    {"ButtonFeaturePack_R",     TEventKind::OnClick, &TActions::ButtonFeaturePack_RClick},
    {"ButtonPhrase_R",          TEventKind::OnClick, &TActions::ButtonPhrase_RClick},
    {"ButtonDialPause_R",       TEventKind::OnClick, &TActions::ButtonDialPause_RClick},
    {"ButtonGroupRing_R",       TEventKind::OnClick, &TActions::ButtonGroupRing_RClick},
    {"ButtonAc_W",              TEventKind::OnClick, &TActions::ButtonAc_WClick},
    {"ButtonPCNr_W",            TEventKind::OnClick, &TActions::ButtonPCNr_WClick},
    {"ButtonSari_W",            TEventKind::OnClick, &TActions::ButtonSari_WClick},
    {"ButtonAlarmNr_W",         TEventKind::OnClick, &TActions::ButtonAlarmNr_WClick},
    {"ButtonPin_W",             TEventKind::OnClick, &TActions::ButtonPin_WClick},
    {"ButtonLsVol_W",           TEventKind::OnClick, &TActions::ButtonLsVol_WClick},
    {"ButtonRangeAl_W",         TEventKind::OnClick, &TActions::ButtonRangeAl_WClick},
    {"ButtonOptions_W",         TEventKind::OnClick, &TActions::ButtonOptions_WClick},
    {"ButtonOptionsMorvan_W",   TEventKind::OnClick, &TActions::ButtonOptions_WClick},
    {"ButtonTK_W",              TEventKind::OnClick, &TActions::ButtonTK_WClick},
    {"ButtonShocks_W",          TEventKind::OnClick, &TActions::ButtonShocks_WClick},
    {"ButtonShocksMorvan_W",    TEventKind::OnClick, &TActions::ButtonShocks_WClick},
    {"ButtonBusyNo_W",          TEventKind::OnClick, &TActions::ButtonBusyNo_WClick},
    {"ButtonBusyNoVyx_W",       TEventKind::OnClick, &TActions::ButtonBusyNo_WClick},
    {"ButtonOffHook_W",         TEventKind::OnClick, &TActions::ButtonOffHook_WClick},
    {"ButtonFeaturePack_W",     TEventKind::OnClick, &TActions::ButtonFeaturePack_WClick},
    {"ButtonPhrase_W",          TEventKind::OnClick, &TActions::ButtonPhrase_WClick},
    {"ButtonDialPause_W",       TEventKind::OnClick, &TActions::ButtonDialPause_WClick},
    {"ButtonGroupRing_W",       TEventKind::OnClick, &TActions::ButtonGroupRing_WClick},
    {"ButtonAll_R",             TEventKind::OnClick, &TActions::ButtonAll_RClick},
    {"ButtonTagRes",            TEventKind::OnClick, &TActions::ButtonTagResClick},
    {"ButtonTagResVyx",         TEventKind::OnClick, &TActions::ButtonTagResClick},
    {"ButtonTagFactoryRes",     TEventKind::OnClick, &TActions::ButtonTagFactoryResClick},
    {"ButtonTagFactoryResParam", TEventKind::OnClick, &TActions::ButtonTagFactoryResParamClick},
    {"ButtonTAGFactoryCompleteRes",    TEventKind::OnClick, &TActions::ButtonTAGFactoryCompleteResClick},
    {"ButtonTAGFactoryCompleteResVyx", TEventKind::OnClick, &TActions::ButtonTAGFactoryCompleteResClick},
    {"ButtonManualCommand",     TEventKind::OnClick, &TActions::ButtonManualCommandClick},
    {"ButtonTestLoop",          TEventKind::OnClick, &TActions::ButtonTestLoopClick},
};
// clang-format on
