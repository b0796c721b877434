// What the technician sees around write all: every editor whose value differs from what
// the handset holds is marked where it is (a frame, and the value the handset holds as
// its tooltip); write all first lists what it will write (value read -> new value, one
// line per setting) and asks; before the first write of a connection the handset's
// settings are kept as a backup file; after the last write everything is read back and
// compared, and the status line says how it went (green: all written and checked; red:
// the settings that differ or were not written), the trace holds the details.
//
// What the handset holds is learned from the editors themselves: at the end of every
// read-all run, and for a setting whose write marker (its write button) is off, the
// editor shows what the handset holds. The marks are set on the controls
// (TControl::SetMark), which the view draws.
//
// When the handset leaves ("r6", a time-out, an unplug) with changes that are not
// written yet, they are kept with the handset's serial number. When the same handset
// is identified again, its read-all run fills the editors and then the window asks:
// keep the changes (they go back into their editors, marked, and write all starts) or
// take the handset's values. Another handset drops them: it shows its own values.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "dialogue/actions.h"
#include "dialogue/run_state.h"
#include "dialogue/trace.h"
#include "register/register.h"
#include "ui/dialogs.h"
#include "ui/event_table.h"
#include "ui/language.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

class TWriteReview {
public:
  /// One handset setting as write all writes it: its editor, the control whose caption
  /// names it, its write marker.
  struct TSetting {
    std::string element;  ///< configuration element ("alarmnr"; an option box: "optionsMorvan")
    TControl* editor = nullptr;
    TControl* caption = nullptr;
    TButton* writeButton = nullptr;
    bool secret = false;
  };

  TWriteReview(TForm& form, TMainControls& controls, TProgramState& state, TDialogueRun& run,
               const TLanguageCatalogue& language, TShell& shell, TTrace& trace,
               TActions& actions, TConfigFiles& configFiles, IDialogs& dialogs);

  /// reviewWrites: write all shows the list, keeps the backup, reads back and sums up
  /// (the window); off, write all is the dialogue's alone (the headless session).
  /// settingsFile: where the list's on/off preference is remembered ("" = nowhere).
  /// backupFolder: where the backups go ("" = none is kept).
  void Configure(bool reviewWrites, const std::string& settingsFile,
                 const std::string& backupFolder);

  // Handlers.
  void ButtonAll_WClick(TComponent* Sender);
  void BackupOrdnerClick(TComponent* Sender);
  void AenderungenZeigenClick(TComponent* Sender);
  /// After every tick of the dialogue: learns what the handset holds, moves write all's
  /// review on, and sets the marks.
  void AfterTick();

  /// The settings of the layout in force, in write order.
  std::vector<TSetting> Settings() const;
  /// Whether the window knows what the handset holds (a read-all run has ended on this
  /// connection).
  bool HeldKnown() const { return heldKnown_; }
  /// The lines of the list before write all: the settings that will be written with a
  /// value other than the handset's, "name: read → new".
  std::vector<std::string> PendingLines() const;
  /// The backups kept by this window, oldest first.
  const std::vector<std::string>& Backups() const { return backups_; }
  /// Whether write all shows the list first (the preference).
  bool ListShown() const;

  /// The setting's name as the window shows it (the caption of its label or box).
  std::string SettingName(const TSetting& setting) const;

  /// Told each operation on the handset as it ends, for the handset register: each
  /// read-all run's end (a read, with the handset as read) and each write all's
  /// read-back (a write, with the handset before and after and the settings changed).
  std::function<void(handset_register::TOperation)> OnRecord;
  /// Asked before write all writes; false refuses it (the register is required and
  /// cannot be used).
  std::function<bool()> WriteAllowed;

  /// The configuration document with every setting as the handset holds it, as bytes
  /// ("" before a read-all run has shown what it holds).
  std::string HeldDocumentBytes() { return heldKnown_ ? XmlFormatDocument(HeldDocument()) : ""; }

  /// The number of unwritten changes kept from a handset that left (0: none).
  std::size_t KeptCount() const { return kept_.size(); }

private:
  enum class TPhase { None, Writing, ReadBack };

  static std::string ValueOf(const TControl* editor);
  std::string ShownValue(const TSetting& setting, const std::string& value) const;
  void Snapshot();
  void Forget();
  void SetMarks();
  void ClearMarks();
  bool KeepBackup();
  /// The configuration document with every setting as the handset holds it.
  CXmlNode HeldDocument();
  /// The settings write all will write with a value other than the handset's.
  std::vector<handset_register::TDifference> PendingChanges() const;
  void RecordWrite(bool verified);
  void FinishWriting();
  void Summarise();
  void KeepEdits();
  void DropKept(const char* why);
  /// Asks whether the kept changes go back into their editors; true when they did.
  bool AskKeptEdits();
  static void PutValue(TControl* editor, const std::string& value);

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TTrace& trace_;
  TActions& actions_;
  TConfigFiles& configFiles_;
  IDialogs& dialogs_;

  bool reviewWrites_ = false;
  std::string settingsFile_;
  std::string backupFolder_;

  /// What the handset holds, by editor (the value as ValueOf gives it).
  std::map<const TControl*, std::string> held_;
  bool heldKnown_ = false;
  bool readRunSeen_ = false;  ///< a read-all run is (or was, since the last tick) under way
  long serial_ = 0;           ///< the handset the held values are of
  bool backupKept_ = false;   ///< of this connection
  TPhase phase_ = TPhase::None;
  /// Write all under review: the values it writes, by editor, and the number of lines
  /// its list showed.
  std::map<const TControl*, std::string> written_;
  std::size_t changedCount_ = 0;
  /// Write all under review, for its record: the handset before, the changes, the start.
  std::string beforeDocument_;
  std::vector<handset_register::TDifference> changes_;
  std::chrono::steady_clock::time_point writeStarted_;
  std::vector<TControl*> marked_;
  std::vector<std::string> backups_;
  /// Changes not written when the handset left: the value each editor showed, and the
  /// handset they were meant for.
  std::map<const TControl*, std::string> kept_;
  long keptSerial_ = 0;
};

// clang-format off
inline constexpr TEventRow<TWriteReview> kWriteReviewEvents[] = {
    {"ButtonAll_W",       TEventKind::OnClick, &TWriteReview::ButtonAll_WClick},
    {"BackupOrdner",      TEventKind::OnClick, &TWriteReview::BackupOrdnerClick},
    {"AenderungenZeigen", TEventKind::OnClick, &TWriteReview::AenderungenZeigenClick},
};
// clang-format on
