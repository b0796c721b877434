// Handlers whose behaviour other parts of the program supply. They exist and are wired
// now (form_events.inc), so the window can be built and driven; each part replaces its
// block below with real bodies in its own folder and deletes the block here.
#include "ui/form_main.h"


// Connection, dialogue, read and write actions (src/dialogue).
void TFormMain::FormShow(TComponent*) {}
// The header declares these members through its handler macros. A second definition of the same
// member in another source file breaks the link, so a body has to move in the same change that
// deletes its line here.
void TFormMain::ButtonCloseClick(TComponent*) {}
// The constructor sets TimerTick to 100 ms, so work hung on that timer falls due about ten times a
// second and has to be short.
void TFormMain::TimerTickTimer(TComponent*) {}
// StartView enables ComboBoxComPort and disables SpeedButtonStart, so at start the port can be
// chosen but the start button takes no click.
void TFormMain::ComboBoxComPortChange(TComponent*) {}
void TFormMain::SpeedButtonStartClick(TComponent*) {}
void TFormMain::ButtonProgrammerResClick(TComponent*) {}
// MiniMode is initialised to true, so MINI mode holds before either mode handler has run.
void TFormMain::MODE_MINI_Click(TComponent*) {}
void TFormMain::MODE_NORMAL_Click(TComponent*) {}
// LogFileFlag may already be true before the first click, because ReadCommandLine sets it for the
// word LOGFILE.
void TFormMain::CheckBoxLogfileClick(TComponent*) {}
// Mind the sense of PendingChangesGuard when quitting: true means the technician chose to stay, so
// only false allows the window to close.
void TFormMain::Beenden1Click(TComponent*) {}
// The sender is unnamed because the body does not use it, which avoids an unused-parameter
// warning; a body that needs it has to name it.
void TFormMain::ButtonAc_RClick(TComponent*) {}
void TFormMain::ButtonPark_RClick(TComponent*) {}
void TFormMain::ButtonPCNr_RClick(TComponent*) {}
void TFormMain::ButtonSari_RClick(TComponent*) {}
void TFormMain::ButtonAlarmNr_RClick(TComponent*) {}
void TFormMain::ButtonPin_RClick(TComponent*) {}
void TFormMain::ButtonLsVol_RClick(TComponent*) {}
void TFormMain::ButtonRangeAl_RClick(TComponent*) {}
void TFormMain::ButtonOptions_RClick(TComponent*) {}
void TFormMain::ButtonFirmware_RClick(TComponent*) {}
// IdentifiedSerialNumber is 0 until a handset has been identified, so 0 must not be taken for a
// real number.
void TFormMain::ButtonSerialNumber_RClick(TComponent*) {}
void TFormMain::ButtonBattery_RClick(TComponent*) {}
void TFormMain::ButtonTK_RClick(TComponent*) {}
void TFormMain::ButtonTemperature_RClick(TComponent*) {}
void TFormMain::ButtonShocks_RClick(TComponent*) {}
void TFormMain::ButtonBusyNo_RClick(TComponent*) {}
void TFormMain::ButtonOffHook_RClick(TComponent*) {}
void TFormMain::ButtonFeaturePack_RClick(TComponent*) {}
void TFormMain::ButtonPhrase_RClick(TComponent*) {}
void TFormMain::ButtonDialPause_RClick(TComponent*) {}
void TFormMain::ButtonGroupRing_RClick(TComponent*) {}
// SavedWriteCaption keeps the caption of ButtonAc_W from the last language load, so code that
// blinks the button can restore the text in the current language.
void TFormMain::ButtonAc_WClick(TComponent*) {}
void TFormMain::ButtonPark_WClick(TComponent*) {}
void TFormMain::ButtonPCNr_WClick(TComponent*) {}
void TFormMain::ButtonSari_WClick(TComponent*) {}
void TFormMain::ButtonAlarmNr_WClick(TComponent*) {}
void TFormMain::ButtonPin_WClick(TComponent*) {}
void TFormMain::ButtonLsVol_WClick(TComponent*) {}
void TFormMain::ButtonRangeAl_WClick(TComponent*) {}
void TFormMain::ButtonOptions_WClick(TComponent*) {}
void TFormMain::ButtonTK_WClick(TComponent*) {}
void TFormMain::ButtonShocks_WClick(TComponent*) {}
void TFormMain::ButtonBusyNo_WClick(TComponent*) {}
void TFormMain::ButtonOffHook_WClick(TComponent*) {}
// FeaturePackValue is a single member for both directions, so a write replaces the value that the
// last read left.
void TFormMain::ButtonFeaturePack_WClick(TComponent*) {}
void TFormMain::ButtonPhrase_WClick(TComponent*) {}
void TFormMain::ButtonDialPause_WClick(TComponent*) {}
void TFormMain::ButtonGroupRing_WClick(TComponent*) {}
void TFormMain::ButtonAll_RClick(TComponent*) {}
void TFormMain::ButtonAll_WClick(TComponent*) {}
void TFormMain::ButtonTagResClick(TComponent*) {}
void TFormMain::ButtonTagFactoryResClick(TComponent*) {}
void TFormMain::ButtonTagFactoryResParamClick(TComponent*) {}
void TFormMain::ButtonTAGFactoryCompleteResClick(TComponent*) {}
// StartView clears RichEditManualAnswer, so the answer box is empty when the window first appears.
void TFormMain::ButtonManualCommandClick(TComponent*) {}
void TFormMain::ButtonTestLoopClick(TComponent*) {}
// Opens or closes the log file as LogFileFlag says and writes its header.
void TFormMain::ApplyLogging() {}

// Configuration files (src/config commands).
void TFormMain::TemplateLadenClick(TComponent*) {}
void TFormMain::KonfigLadenClick(TComponent*) {}
// XmlErrorLatch is shared between saving a configuration and loading a language, so its value
// alone does not tell which of the two failed.
void TFormMain::SpeichernunterClick(TComponent*) {}

// Editors of the handset settings (src/editors).
void TFormMain::Handler(TComponent*, char&) {}
// The stored Checked flag is applied in BuildComponents, before WireEvents attaches any handler,
// so the initial state of a check box never arrives here as a click.
void TFormMain::CheckBoxACFactoryClick(TComponent*) {}
// For editors with a write button, ApplyEditChangeRule holds the common rule for enabling the
// button and setting the hint; using it keeps the editors alike.
void TFormMain::EditParkChange(TComponent*) {}
void TFormMain::EditSerialNumberChange(TComponent*) {}
// Key handlers take the character by reference, matching the lambda in WireEvents; leaving it
// untouched passes the key on as typed.
void TFormMain::EditKeyPress(TComponent*, char&) {}
void TFormMain::EditAlarmNrKeyPress(TComponent*, char&) {}
void TFormMain::CheckBoxAlarmNrClick(TComponent*) {}
void TFormMain::EditBusyTimerChange(TComponent*) {}
// Where an edit and a scroll bar mirror each other, a body that sets its partner may trigger the
// partner's handler in turn if that setter raises the change event. Such a chain ends only once a
// value stops changing.
void TFormMain::ScrollBarBusyTimerChange(TComponent*) {}
void TFormMain::CheckBoxConfirmationClick(TComponent*) {}
void TFormMain::EditLsVolChange(TComponent*) {}
// The bars get their minimum as starting position before handlers are attached, so that first
// position does not pass through these methods.
void TFormMain::ScrollBarLSVolChange(TComponent*) {}
void TFormMain::EditSigVolChange(TComponent*) {}
void TFormMain::ScrollBarSigVolChange(TComponent*) {}
void TFormMain::EditBeepChange(TComponent*) {}
void TFormMain::ScrollBarBeepChange(TComponent*) {}
void TFormMain::EditMicChange(TComponent*) {}
void TFormMain::ScrollBarMicChange(TComponent*) {}
void TFormMain::EditNiveauChange(TComponent*) {}
void TFormMain::ScrollBarNiveauChange(TComponent*) {}
void TFormMain::ComboBoxRingTypeChange(TComponent*) {}
void TFormMain::CheckBoxGroupRingClick(TComponent*) {}
void TFormMain::CheckBoxDECTinChargeChange(TComponent*) {}
void TFormMain::CheckBoxIndToneOffChange(TComponent*) {}
void TFormMain::CheckBoxMicOffChange(TComponent*) {}
void TFormMain::CheckBoxIcCMicOffChange(TComponent*) {}
void TFormMain::CheckBoxBatLowChange(TComponent*) {}
void TFormMain::CheckBoxHospitalChange(TComponent*) {}
void TFormMain::CheckBoxPersonalAlarmChange(TComponent*) {}
void TFormMain::CheckBoxSilentAlarmKavoSoSChange(TComponent*) {}
void TFormMain::CheckBoxQuickAlarmChange(TComponent*) {}
void TFormMain::CheckBoxMicDelayChange(TComponent*) {}
void TFormMain::CheckBoxBeaconChange(TComponent*) {}
void TFormMain::CheckBoxSMSonEventChange(TComponent*) {}
void TFormMain::CheckBoxCallOnEventChange(TComponent*) {}
void TFormMain::CheckBoxSpecLocAlChange(TComponent*) {}
void TFormMain::CheckBoxTremblerChange(TComponent*) {}
void TFormMain::CheckBoxSpeechPhraseChange(TComponent*) {}
void TFormMain::CheckBoxVoiceOffClick(TComponent*) {}
void TFormMain::CheckBoxShocks1Click(TComponent*) {}
void TFormMain::CheckBoxShocks2Click(TComponent*) {}
void TFormMain::CheckBoxHorizontalClick(TComponent*) {}
void TFormMain::CheckBoxAccelerometerClick(TComponent*) {}
void TFormMain::EditShocksSecChange(TComponent*) {}
void TFormMain::ScrollShocksSecChange(TComponent*) {}
void TFormMain::EditHorizontalSecChange(TComponent*) {}
void TFormMain::ScrollBarHorizontalSecChange(TComponent*) {}
void TFormMain::EditPreAlarmChange(TComponent*) {}
void TFormMain::ScrollBarPreAlarmChange(TComponent*) {}
void TFormMain::RadioButtonOffHookClick(TComponent*) {}
void TFormMain::EditOnHookChange(TComponent*) {}
// The event table reaches handlers by name, so renaming one means changing the handler list, the
// event table and this definition together.
void TFormMain::ScrollBarTK_BS_AnzahlChange(TComponent*) {}
void TFormMain::EditTK_BS_AnzahlChange(TComponent*) {}
void TFormMain::ScrollBarTK_BS_LaengeChange(TComponent*) {}
void TFormMain::EditTK_BS_LaengeChange(TComponent*) {}
void TFormMain::ScrollBarTK_DTMF_OnChange(TComponent*) {}
void TFormMain::EditTK_DTMF_OnChange(TComponent*) {}
void TFormMain::ScrollBarTK_DTMF_OffChange(TComponent*) {}
void TFormMain::EditTK_DTMF_OffChange(TComponent*) {}
void TFormMain::ScrollBarTK_DTMF_VolChange(TComponent*) {}
void TFormMain::EditTK_DTMF_VolChange(TComponent*) {}
void TFormMain::CheckBoxDialPauseClick(TComponent*) {}
// VariantName holds either the default, the TEST word as typed or a feature-pack name, so the last
// writer decides what it shows.
void TFormMain::ComboBoxFeaturePackChange(TComponent*) {}
