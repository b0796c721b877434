// TFormMain: composing the features, wiring their event tables and the start sequence.
#include "app/form_main.h"

#include <stdexcept>
#include <utility>

#include "ui/event_table.h"
#include "ui/form_desc.h"
#include "ui/user_settings.h"

TFormMain::TFormMain(TComponent* owner, const TStartContext& start)
    : TForm(owner, "FormMain"),
      dialogs_(start.dialogs ? *start.dialogs : silentDialogs_),
      clock_(start.clock ? *start.clock : steadyClock_),
      trace_(*this, state_, run_, clock_),
      shell_(*this, state_, dialogs_, trace_),
      language_(*this, *this, state_, start.dataFolders),
      layouts_(*this, *this, state_, language_, dialogs_),
      link_(*this, state_, run_, language_.Texts(), shell_, trace_),
      connection_(*this, *this, state_, run_, language_, shell_, layouts_, trace_, link_, clock_),
      actions_(*this, state_, run_, language_, shell_, layouts_, trace_, link_, dialogs_),
      answers_(*this, *this, state_, run_, language_, shell_, layouts_, link_, actions_),
      tick_(*this, state_, run_, language_, shell_, trace_, link_, clock_, connection_, answers_),
      identityEditors_(EditorContext()),
      numberEditors_(EditorContext()),
      optionEditors_(EditorContext()),
      protocolEditors_(EditorContext()),
      configFiles_(*this, *this, state_, shell_, trace_),
      writeReview_(*this, *this, state_, run_, language_, shell_, trace_, actions_, configFiles_,
                   dialogs_),
      history_(*this, state_, language_, shell_, trace_, configFiles_, dialogs_) {
  language_.OnDebugOutput = start.debugOutput;
  shell_.SetTexts(&language_.Texts());
  link_.OnDebugOutput = start.debugOutput;
  SetFileDialogProvider(&dialogs_);

  // The window itself: white, centred, hints on; the controls from the description.
  SetClientSize(formdesc::kClientWidth, formdesc::kClientHeight);
  SetPosition(TPosition::poScreenCenter);
  SetColor(clWhite);
  SetShowHint(true);
  BuildMainControls(*this, *this);
  WireFeatures();
  // After every tick the review learns what the handset holds and sets the marks.
  TimerTick->OnTimer = [this, tick = TimerTick->OnTimer](TComponent* sender) {
    if (tick) tick(sender);
    writeReview_.AfterTick();
  };
  // A line end of an answer-paced connection is taken at once; the review follows it
  // as after a tick.
  TimerTick->SetWakeHandle(link_.LineEndHandle());
  TimerTick->OnWake = [this, wake = TimerTick->OnWake](TComponent* sender) {
    const bool paced = run_.AnswerPaced;
    if (wake) wake(sender);
    if (paced) writeReview_.AfterTick();
  };
  writeReview_.Configure(start.reviewWrites, start.settingsFile, start.backupFolder);
  if (start.reviewWrites) {
    writeReview_.OnRecord = [this](handset_register::TOperation operation) {
      history_.Record(std::move(operation));
    };
    writeReview_.WriteAllowed = [this] { return history_.WriteAllowed(); };
    // A reset (the handset's restart or a factory reset): the handset as it was before
    // it; what it holds after it, the next read shows (and records).
    actions_.OnReset = [this](command_set::TCommandId reset) {
      handset_register::TOperation operation;
      operation.kind = reset == command_set::TCommandId::HandsetReset
                           ? handset_register::TOperationKind::Reset
                           : handset_register::TOperationKind::FactoryReset;
      operation.result = "ok";
      // The command sent, as the manual command would be typed ("c 126 d 2 0").
      std::string command = command_set::CommandBytes(std::string(command_set::FixedCommandText(reset)));
      while (!command.empty() && (command.back() == '\r' || command.back() == '\n')) command.pop_back();
      operation.templateName = command;
      operation.beforeDocument = writeReview_.HeldDocumentBytes();
      history_.Record(std::move(operation));
    };
  }

  // The text table starts with every text empty (the catalogue builds it that way).
  TimerTick->SetInterval(100);
  state_.VariantName = "Kavelin VYX";
  Deutsch1->SetEnabled(true);
  Deutsch1->SetVisible(true);
  Deutsch1->SetChecked(true);
  Italienisch1->SetEnabled(true);
  Italienisch1->SetVisible(true);
  Italienisch1->SetChecked(false);

  // The language: a word on the command line, else the one chosen in the menu at an
  // earlier start, else the desktop's, else German.
  if (!shell_.ReadCommandLine(start.arguments)) {
    const std::string remembered = ReadUserSetting(start.settingsFile, kLanguageSetting);
    if (IsLanguageCode(remembered)) {
      shell_.ChooseStartLanguage(remembered);
    } else if (IsLanguageCode(start.desktopLanguage)) {
      shell_.ChooseStartLanguage(start.desktopLanguage);
    }
  }
  if (!start.settingsFile.empty()) {
    language_.OnLanguageChosen = [path = start.settingsFile](const std::string& code) {
      WriteUserSetting(path, kLanguageSetting, code);  // a failed write only forgets it
    };
    // The port the technician chose, likewise; the port search selects it first.
    connection_.RememberedPort = ReadUserSetting(start.settingsFile, kPortSetting);
    connection_.OnPortChosen = [path = start.settingsFile](const std::string& port) {
      WriteUserSetting(path, kPortSetting, port);
    };
    // The pacing the technician chose in the File menu, likewise.
    connection_.SetAnswerPacing(ReadUserSetting(start.settingsFile, kPacingSetting) == "answer");
    connection_.OnPacingChosen = [path = start.settingsFile](bool answer) {
      WriteUserSetting(path, kPacingSetting, answer ? "answer" : "tick");
    };
  }
  if (start.settingsFile.empty()) connection_.SetAnswerPacing(false);
  configFiles_.UseSettingsFile(start.settingsFile);
  debugOutput_ = start.debugOutput;
  if (state_.SimulateHandset) StartSimulator(start.simulatorProgram);
  language_.LoadLanguage(state_.LanguageCode);
  layouts_.LayoutReset();
  trace_.ApplyLogging();
  shell_.StartView();
  // The window records what it does to each handset (the headless session's commands
  // record for themselves); a register that cannot be opened is told in the language
  // chosen, after the start view.
  history_.Configure(start.recordOperations, start.settingsFile);
}

TFormMain::~TFormMain() {
  // No worker thread outlives the window, and the log file is closed.
  link_.ClosePort();
}

void TFormMain::StartSimulator(const std::string& program) {
  // Listed as a cradle of the mode in force, so the port search takes it.
  const std::string device = state_.MiniMode ? "Silabser-sim" : "USBSER-sim";
  std::string text;
  std::vector<std::string> options;
  if (!state_.SimulatedProfile.empty()) options = {"--profile", state_.SimulatedProfile};
  if (simulator_.Start(program, options, device)) {
    text = "Simulated handset on " + simulator_.Port();
  } else {
    text = "The simulated handset could not be started: " + simulator_.Error();
  }
  trace_.AppendTrace(text + "\n");
  if (debugOutput_) debugOutput_(text);
}


TEditorContext TFormMain::EditorContext() {
  return TEditorContext{*this, state_, language_.Texts(), dialogs_, shell_};
}

void TFormMain::WireFeatures() {
  std::vector<std::string> unwired;
  const auto wire = [&](auto& feature, const auto& table) {
    for (std::string& row : WireEvents(*this, feature, table)) {
      unwired.push_back(std::move(row));
    }
  };
  wire(shell_, kShellEvents);
  wire(trace_, kTraceEvents);
  wire(connection_, kConnectionEvents);
  wire(tick_, kDialogueTickEvents);
  wire(actions_, kActionEvents);
  wire(language_, kLanguageCatalogueEvents);
  wire(layouts_, kLayoutEvents);
  wire(identityEditors_, kIdentityEditorEvents);
  wire(numberEditors_, kNumberEditorEvents);
  wire(optionEditors_, kOptionEditorEvents);
  wire(protocolEditors_, kProtocolEditorEvents);
  wire(configFiles_, kConfigFileEvents);
  wire(writeReview_, kWriteReviewEvents);
  wire(history_, kHandsetHistoryEvents);
  // A row that names no component of the description is a mistake in the program, not
  // in anything the technician did: stop at once rather than run with a dead control.
  if (!unwired.empty()) {
    std::string text = "Event table rows without a component or event:";
    for (const std::string& row : unwired) text += " " + row;
    throw std::logic_error(text);
  }
}
