// Program entry without a window toolkit: the Qt main() calls ProgramMain with the
// process arguments, its IDialogs and its message loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "app/form_main.h"

/// The application title the window system shows for the program.
inline constexpr const char* kApplicationTitle = "kavo Programmer App";

/// The application object: what the program entry sets up around the main window.
struct TApplication {
  std::string Title;
  /// The main window owns the task-bar button.
  bool MainFormOnTaskBar = false;
  /// The start page of the HTML help.
  std::string HelpFile;
  /// The main window while the message loop runs; nullptr before and after.
  TFormMain* MainForm = nullptr;
};

/// The one application object of the process.
TApplication& Application();

/// Folders that may hold the program's data files (languages.xml, help/), in the order
/// they are searched after the current directory: the program's own folder, a "data"
/// folder beside it or up to three levels above it (a build tree), and the installed
/// share folder. programPath is the executable; "" = the running process.
std::vector<std::string> ProgramDataFolders(const std::string& programPath = "");

/// The first folder/relative that exists as a file, as an absolute path; "" if none.
std::string FindDataFile(const std::vector<std::string>& folders, const std::string& relative);

/// Runs the program: sets up the application object, creates the main window from the
/// arguments (arguments[0] is the program itself) on the given clock (nullptr = the
/// steady clock), runs messageLoop until it returns, then destroys the window. Texts
/// for the debugger go to standard error. An exception escaping any of this is shown
/// in the error dialog. Returns the exit code, 0.
int ProgramMain(const std::vector<std::string>& arguments, IDialogs& dialogs,
                const std::function<void(TFormMain&)>& messageLoop, IClock* clock = nullptr);
