// The window's shell: the command line, the first visible state, the status line and
// the help.
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/event_table.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/trace_sink.h"

class TShell {
public:
  TShell(TMainControls& controls, TProgramState& state, IDialogs& dialogs, ITraceSink& trace);

  /// Applies the command-line words to the program-wide state and the language menu:
  /// a language code, "TEST", "LOGFILE", "ADVANCED", "SIMULATE" or "SIMULATE=<profile>"
  /// (letter case of the words ignored; the profile as typed).
  void ReadCommandLine(const std::vector<std::string>& arguments);
  /// The first visible state of the window (last step of the start sequence).
  void StartView();
  /// Sets the status line's text and colour.
  void ShowStatus(const std::string& text, TColor color);

  /// Opens the program's HTML help.
  void HilfeExecute(TComponent* Sender);

private:
  TMainControls& c_;
  TProgramState& state_;
  IDialogs& dialogs_;
  ITraceSink& trace_;
};

inline constexpr TEventRow<TShell> kShellEvents[] = {
    {"Hilfe", TEventKind::OnClick, &TShell::HilfeExecute},
};
