// The main window of the programmer as a toolkit-free model.
//
// TFormMain is the window (a TForm that owns every component) and its controls struct
// (TMainControls: EditAc, ButtonAc_W, ... by name). Its behaviour lives in the features
// it composes, each in its own folder with a header that lists its handlers and the
// table of which control event runs which:
//   ui/        TShell (command line, start view, status line, trace, help),
//              TLayouts (layouts, layout reset, Easy, pending-changes guard),
//              TLanguageCatalogue (languages.xml, text table, language menu);
//   editors/   TIdentityEditors, TNumberEditors, TOptionEditors, TProtocolEditors;
//   config/    TConfigFiles (save, load and template of configuration files);
//   dialogue/  TTrace (trace, answer window, log file), TLink (engine objects, sending),
//              TConnection (port search, start button, close, Exit), TActions (read
//              and write buttons, runs, resets), TAnswers (answer handlers), TDialogueTick.
// Each feature is built from references to what it uses; the window wires their tables
// once its components exist. A control whose feature does not handle it has no handler.
//
// The Qt window builds one widget per component of ComponentList(), forwards the
// technician's input through the controls' User... entry points, ticks TimerTick, and
// implements IDialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/handset_history.h"
#include "app/simulated_handset.h"
#include "app/write_review.h"
#include "config/config_files.h"
#include "dialogue/actions.h"
#include "dialogue/answers.h"
#include "dialogue/clock.h"
#include "dialogue/connection.h"
#include "dialogue/link.h"
#include "dialogue/tick.h"
#include "dialogue/trace.h"
#include "editors/identities.h"
#include "editors/numbers.h"
#include "editors/options.h"
#include "editors/protocol.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

class TFormMain : public TForm, public TMainControls {
public:
  /// What the window needs from the program entry.
  struct TStartContext {
    /// The command-line arguments without the program name.
    std::vector<std::string> arguments;
    /// The technician's side of the dialogs; nullptr = answer nothing (TSilentDialogs).
    IDialogs* dialogs = nullptr;
    /// Folders searched for data files (languages.xml) after the current directory,
    /// in order; the program entry fills them from the program's own location.
    std::vector<std::string> dataFolders;
    /// Where texts for the platform debugger go (the language file's parse result,
    /// "Wait on terminate"); empty = nowhere.
    std::function<void(const std::string&)> debugOutput;
    /// The clock of the dialogue and its blocking waits; nullptr = the steady clock.
    IClock* clock = nullptr;
    /// The per-user settings file in which the language chosen in the menu and the
    /// port chosen by the technician are remembered for the next start; "" = nothing
    /// is remembered.
    std::string settingsFile;
    /// The catalogue code of the desktop's language (ui/user_settings.h); "" = none
    /// of the six. Used when neither the command line nor the settings name one.
    std::string desktopLanguage;
    /// The simulated handset's program, started for the command-line word "SIMULATE".
    std::string simulatorProgram = "kavo-handset-sim";
    /// Write all shows the list of what it will write, keeps a backup before the first
    /// write of a connection and reads back what it wrote (the technician's window);
    /// off, write all only writes (the headless session, which does its own checks).
    bool reviewWrites = false;
    /// The folder of those backups ("" = none is kept); see backup_file::UserFolder.
    std::string backupFolder;
    /// The window records each operation on a handset in the handset register the
    /// settings file names (THandsetHistory); off, nothing is recorded and the File
    /// menu has no "Verlauf" unless a register is given to History().Use.
    bool recordOperations = false;
  };

  /// Builds the window from the form description, wires the features' event tables and
  /// runs the start sequence (command line, language, layout reset, start view).
  TFormMain(TComponent* owner, const TStartContext& start);
  ~TFormMain() override;

  TFormMain(const TFormMain&) = delete;
  TFormMain& operator=(const TFormMain&) = delete;

  /// The program-wide state of this window.
  TProgramState& State() { return state_; }
  const TProgramState& State() const { return state_; }
  /// The dialogue's own state: the awaited answer, the ticks, the runs.
  TDialogueRun& Run() { return run_; }
  const TDialogueRun& Run() const { return run_; }
  /// The dialogs of this window (never nullptr).
  IDialogs& Dialogs() const { return dialogs_; }

  // ---- The features. ----
  TShell& Shell() { return shell_; }
  TTrace& Trace() { return trace_; }
  TLink& Link() { return link_; }
  TConnection& Connection() { return connection_; }
  TActions& Actions() { return actions_; }
  TDialogueTick& Tick() { return tick_; }
  /// The simulated handset started for "SIMULATE" (not running otherwise).
  const TSimulatedHandset& Simulator() const { return simulator_; }
  TLanguageCatalogue& Language() { return language_; }
  const TLanguageCatalogue& Language() const { return language_; }
  TLayouts& Layouts() { return layouts_; }
  TIdentityEditors& IdentityEditors() { return identityEditors_; }
  TNumberEditors& NumberEditors() { return numberEditors_; }
  TOptionEditors& OptionEditors() { return optionEditors_; }
  TProtocolEditors& ProtocolEditors() { return protocolEditors_; }
  TConfigFiles& ConfigFiles() { return configFiles_; }
  TWriteReview& WriteReview() { return writeReview_; }
  THandsetHistory& History() { return history_; }

private:
  TEditorContext EditorContext();
  void StartSimulator(const std::string& program);
  void WireFeatures();

  TSilentDialogs silentDialogs_;
  IDialogs& dialogs_;
  TSteadyClock steadyClock_;
  IClock& clock_;
  TProgramState state_;
  TDialogueRun run_;
  TTrace trace_;
  TShell shell_;
  TLanguageCatalogue language_;
  TLayouts layouts_;
  TLink link_;
  TConnection connection_;
  TActions actions_;
  TAnswers answers_;
  TDialogueTick tick_;
  TIdentityEditors identityEditors_;
  TNumberEditors numberEditors_;
  TOptionEditors optionEditors_;
  TProtocolEditors protocolEditors_;
  TConfigFiles configFiles_;
  TWriteReview writeReview_;
  THandsetHistory history_;
  TSimulatedHandset simulator_;
  std::function<void(const std::string&)> debugOutput_;
};
