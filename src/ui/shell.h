// The window's shell: the command line, the first visible state, the status line and
// the help.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs.h"
#include "ui/event_table.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/text_table.h"
#include "ui/trace_sink.h"

class TShell {
public:
  TShell(TMainControls& controls, TProgramState& state, IDialogs& dialogs, ITraceSink& trace);

  /// Applies the command-line words to the program-wide state and the language menu:
  /// a language code, "TEST", "LOGFILE", "ADVANCED", "SIMULATE" or "SIMULATE=<profile>"
  /// (letter case of the words ignored; the profile as typed). Returns whether a
  /// language word was among them.
  bool ReadCommandLine(const std::vector<std::string>& arguments);
  /// Takes the language chosen without a word on the command line (remembered or the
  /// desktop's): sets the language code and checks its item of the language menu.
  void ChooseStartLanguage(const std::string& code);
  /// The first visible state of the window (last step of the start sequence).
  void StartView();
  /// Sets the status line's text and colour.
  void ShowStatus(const std::string& text, TColor color);
  /// The catalogue's text of key; fallback when the language file has none.
  std::string TextOr(std::string_view key, std::string_view fallback) const;

  /// The window's title with the configuration file the editors show: "title – file";
  /// the title as it is when file is "".
  static std::string TitleWithFile(const std::string& title, const std::string& file);
  /// The title without that file again (as it is when it does not end with it).
  static std::string TitleWithoutFile(const std::string& title, const std::string& file);

  /// The language catalogue's texts, for the shell's own messages (set once the
  /// catalogue exists; without them those messages are empty).
  void SetTexts(const TTextTable* texts) { texts_ = texts; }

  /// Opens the program's HTML guide in the window's language (the Hilfe menu's item
  /// Anleitung, F1); when no browser can be started, the status line says so and
  /// where the guide is.
  void HilfeExecute(TComponent* Sender);

private:
  TMainControls& c_;
  TProgramState& state_;
  IDialogs& dialogs_;
  ITraceSink& trace_;
  const TTextTable* texts_ = nullptr;
};

inline constexpr TEventRow<TShell> kShellEvents[] = {
    {"Anleitung", TEventKind::OnClick, &TShell::HilfeExecute},
};
