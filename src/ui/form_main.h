// The main window of the programmer as a toolkit-free model.
//
// TFormMain owns every component of the window (built from the form description in
// form_*.inc, in component order) and holds a typed pointer to each by its name, so
// the program writes EditAc->Text() or ButtonAc_W->SetEnabled(true). Every event
// handler is a member function named after its control and event (EditSariChange,
// ButtonAll_WClick); form_events.inc says which control runs which.
//
// The Qt window builds one widget per component of ComponentList() (kind, parent,
// bounds and properties come from the components themselves; formdesc::Rows() gives
// the same data as a table), forwards the technician's input through the controls'
// User... entry points, ticks TimerTick, and implements IDialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "ui/dialogs.h"
#include "ui/link_state.h"
#include "ui/text_table.h"

class TFormMain : public TForm {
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
  };

  /// The constructor: builds the window from the form description and runs the start
  /// sequence (command line, language, layout reset, log-file header, start view).
  TFormMain(TComponent* owner, const TStartContext& start);
  ~TFormMain() override;

  // ---- The components, by name (see form_*.inc). ----
#define KAVO_CONTROL(Kind, Name, ...) Kind* Name = nullptr;
#define KAVO_MENU(Name, ...) TMenuItem* Name = nullptr;
#define KAVO_TIMER(Name, ...) TTimer* Name = nullptr;
#define KAVO_FILEDIALOG(Kind, Name, ...) Kind* Name = nullptr;
#include "ui/form_main_layout.inc"
#undef KAVO_CONTROL
#undef KAVO_MENU
#undef KAVO_TIMER
#undef KAVO_FILEDIALOG

  // ---- Event handlers (see form_handlers.inc and form_events.inc). ----
#define KAVO_HANDLER(Name) void Name(TComponent* Sender);
#define KAVO_KEY_HANDLER(Name) void Name(TComponent* Sender, char& Key);
#include "ui/form_handlers.inc"
#undef KAVO_HANDLER
#undef KAVO_KEY_HANDLER

  // ---- Program-wide state. ----
  /// The Vyx layout (one page for the common model); off = the standard layout.
  bool VyxLayout = true;
  /// Logging to a log file requested (command line "LOGFILE" or CheckBoxLogfile).
  bool LogFileFlag = false;
  /// Language code of the catalogue: "DE", "EN", "RU", "SP", "F" or "I".
  std::string LanguageCode = "DE";
  /// Variant name: "Kavelin VYX", the "TEST" argument as typed, or a feature-pack name.
  std::string VariantName = "Kavelin VYX";
  /// MINI mode (19200 baud, cradle driver "Silabser"); off = NORMAL mode.
  bool MiniMode = true;
  /// Result code of the last failed XML operation (language load, configuration save).
  int XmlErrorLatch = 0;
  /// Serial number of the handset identified last; 0 before any.
  long IdentifiedSerialNumber = 0;
  /// Feature-pack value read from (or written to) the handset.
  long FeaturePackValue = 0;
  /// State of the link to the handset.
  TLinkState LinkState = TLinkState::Disconnected;

  // ---- Language catalogue. ----
  /// Loads the language with this code from languages.xml (see language.cpp).
  void LoadLanguage(const std::string& code);
  /// The text table.
  const TTextTable& Texts() const { return texts_; }
  /// The text of one key of the text table.
  const std::string& Text(std::string_view key) const { return texts_.Text(key); }
  /// Captions kept by the last language load for the dialogue: TabSheetTAG and
  /// SpeedButtonStart after the component walk, and ButtonAc_W (the blink caption).
  const std::string& KeptTagCaption() const { return keptTagCaption_; }
  const std::string& KeptStartCaption() const { return keptStartCaption_; }
  std::string SavedWriteCaption;
  /// The error text of the last language load that failed ("" after a good one).
  const std::string& LanguageErrorText() const { return languageErrorText_; }
  /// Path of the language file the next load reads: "languages.xml" in the current
  /// directory when present, else the first data folder that holds one.
  std::string LanguageFilePath() const;

  // ---- Shell operations. ----
  /// Applies the command-line words to the program-wide state and the language menu.
  void ReadCommandLine(const std::vector<std::string>& arguments);
  /// Puts every page and editor into its initial state for the current layout.
  void LayoutReset();
  /// Before disconnecting or quitting: true when the technician chose to stay.
  bool PendingChangesGuard();
  /// The first visible state of the window (last step of the constructor).
  void StartView();
  /// Adds text to the trace window (and, once logging runs, to the log file).
  void AppendTrace(const std::string& text);
  /// Switches logging on or off from LogFileFlag and writes the log-file header.
  void ApplyLogging();
  /// Sets a status line text with its colour.
  void ShowStatus(const std::string& text, TColor color);

  /// The shared rule of the editors: the write button is enabled while a connection is
  /// started and the edit holds at least minLength characters; the edit's hint is the
  /// "not set" text while it is empty.
  void ApplyEditChangeRule(TEdit* edit, int minLength, TButton* writeButton);

  /// The dialogs of this window (never nullptr).
  IDialogs& Dialogs() const { return *dialogs_; }
  /// Where texts for the platform debugger go (the language file's parse result).
  std::function<void(const std::string&)> OnDebugOutput;

private:
  void BuildComponents();
  void WireEvents();
  void DebugOutput(const std::string& text);
  void SelectLanguage(TMenuItem* item, const char* code);

  TSilentDialogs silentDialogs_;
  IDialogs* dialogs_ = &silentDialogs_;
  std::vector<std::string> dataFolders_;
  TTextTable texts_;
  std::string keptTagCaption_;
  std::string keptStartCaption_;
  std::string languageErrorText_;
};

/// The window of the running program; set before the constructor's own steps run, so
/// code reached from inside the constructor can already use it.
extern TFormMain* FormMain;
