/*
 * Starts the program independently of any window toolkit. ProgramMain fills a start context from
 * the environment and the data folders, builds the main window on it and hands that window to the
 * caller's message loop. The folder list from ProgramDataFolders serves both the context and the
 * search for the help page. Application() holds the process-wide state, whose MainForm points at
 * the window only around the loop.
 */
#include "app/program.h"

#include "app/backup_file.h"

#include "ui/user_settings.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An empty path is resolved through Linux's /proc/self/exe link and gives an empty path when that
// cannot be read; a given path that cannot be made absolute is returned as it came.
fs::path ExecutablePath(const std::string& programPath) {
  std::error_code error;
  if (programPath.empty()) {
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self;
  }
  const fs::path absolute = fs::absolute(programPath, error);
  return error ? fs::path(programPath) : absolute;
}

// Compares normalised text, so "/opt/x/../data" and "/opt/data" count as one folder, which keeps
// its first and therefore highest place in the search order.
void AddFolder(std::vector<std::string>& folders, const fs::path& folder) {
  const std::string text = folder.lexically_normal().string();
  for (const std::string& known : folders) {
    if (known == text) return;
  }
  folders.push_back(text);
}

}  // namespace

TApplication& Application() {
  static TApplication application;
  return application;
}

std::vector<std::string> ProgramDataFolders(const std::string& programPath) {
  std::vector<std::string> folders;
  const fs::path executable = ExecutablePath(programPath);
  if (executable.empty()) return folders;
  fs::path folder = executable.parent_path();
  AddFolder(folders, folder);
  // For /a/b/c/d/prog this adds "data" under /a/b/c/d, /a/b/c, /a/b and /a. The root is its own
  // parent, which ends the climb early.
  for (int up = 0; up <= 3 && !folder.empty(); ++up) {
    AddFolder(folders, folder / "data");
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  AddFolder(folders, executable.parent_path().parent_path() / "share" / "kavo-programmer");
  return folders;
}

std::string FindDataFile(const std::vector<std::string>& folders, const std::string& relative) {
  for (const std::string& folder : folders) {
    std::error_code error;
    const fs::path candidate = fs::path(folder) / relative;
    // The error-code overload makes an unreadable folder count as "not here" instead of throwing.
    if (fs::is_regular_file(candidate, error)) {
      const fs::path absolute = fs::absolute(candidate, error);
      return (error ? candidate : absolute).lexically_normal().string();
    }
  }
  return "";
}

int ProgramMain(const std::vector<std::string>& arguments, IDialogs& dialogs,
                const std::function<void(TFormMain&)>& messageLoop, IClock* clock) {
  TApplication& application = Application();
  try {
    application = TApplication();
    application.MainFormOnTaskBar = true;
    application.Title = kApplicationTitle;

    TFormMain::TStartContext start;
    start.dialogs = &dialogs;
    start.dataFolders = ProgramDataFolders();
    start.clock = clock;
    const TEnvironmentLookup environment = [](const char* name) { return std::getenv(name); };
    start.settingsFile = UserSettingsPath(environment);
    start.desktopLanguage = LanguageCodeFromEnvironment(environment);
    start.reviewWrites = true;
    start.recordOperations = true;
    start.backupFolder = backup_file::UserFolder(environment);
    start.simulatorProgram =
        FindSimulatorProgram(ExecutablePath("").string());
    start.debugOutput = [](const std::string& text) { std::cerr << text << '\n'; };
    if (arguments.size() > 1) start.arguments.assign(arguments.begin() + 1, arguments.end());

    // The help ships with the program; a path set by the window layer wins.
    application.HelpFile = FindDataFile(start.dataFolders, "help/index.html");
    if (dialogs.HelpFilePath().empty()) dialogs.SetHelpFilePath(application.HelpFile);

    std::unique_ptr<TFormMain> form(new TFormMain(nullptr, start));
    application.MainForm = form.get();
    if (messageLoop) messageLoop(*form);
    application.MainForm = nullptr;
  } catch (const std::exception& error) {
    // Unwinding has already destroyed the form here, so the pointer must be cleared before the
    // dialog is shown.
    application.MainForm = nullptr;
    dialogs.ShowError(error.what());
  } catch (...) {
    application.MainForm = nullptr;
    dialogs.ShowError("");
  }
  return 0;
}
