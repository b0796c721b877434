// The window and the handset register: each connection's read-all, each write all
// with its read-back and each factory reset are recorded as they end; the File menu's "Verlauf" shows the
// history of the handset in the cradle and loads a recorded configuration into the
// editors as unwritten changes, for write all (its list, its backup, its read-back)
// to write. Where the register is and whether the window may write without it are
// per-user settings (`register=`, `require_register=`).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "dialogue/trace.h"
#include "register/register.h"
#include "ui/dialogs.h"
#include "ui/event_table.h"
#include "ui/language.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

/// The settings keys of the register's location ("" = the default file) and of
/// "require register" ("on": write all is refused while the register cannot be used).
inline constexpr std::string_view kRegisterSetting = "register";
inline constexpr std::string_view kRequireRegisterSetting = "require_register";

class THandsetHistory {
public:
  THandsetHistory(TMainControls& controls, TProgramState& state, const TLanguageCatalogue& language,
                  TShell& shell, TTrace& trace, TConfigFiles& configFiles, IDialogs& dialogs);

  /// The window: opens the register the settings file names (a register that cannot
  /// be opened is told in the status line and the trace). Off (the headless session,
  /// whose commands record themselves): nothing is recorded and the menu item is hidden.
  void Configure(bool window, const std::string& settingsFile);
  /// A register opened elsewhere (tests).
  void Use(std::unique_ptr<handset_register::IRegister> reg);

  /// Records an operation on the handset in the cradle now: serial number, port, time,
  /// workstation and user are filled in; a record the register cannot take is told and
  /// sent again with the next one (under its uid: never twice).
  void Record(handset_register::TOperation operation);
  /// Write all may go on: true unless "require register" is set and the register
  /// cannot be used (then the status line says so).
  bool WriteAllowed();

  /// File menu "Verlauf".
  void VerlaufClick(TComponent* Sender);

  handset_register::IRegister* Register() { return register_.get(); }

private:
  std::string Serial() const;
  void Failed(const std::string& why);

  TMainControls& c_;
  TProgramState& state_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TTrace& trace_;
  TConfigFiles& configFiles_;
  IDialogs& dialogs_;
  bool window_ = false;
  bool require_ = false;
  std::string where_;
  std::unique_ptr<handset_register::IRegister> register_;
  std::vector<handset_register::TOperation> pending_;
};

inline constexpr TEventRow<THandsetHistory> kHandsetHistoryEvents[] = {
    {"Verlauf", TEventKind::OnClick, &THandsetHistory::VerlaufClick},
};
