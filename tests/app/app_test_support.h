// Shared pieces of the main-window tests: a scripted dialogs object, a temporary
// working directory, and building the window the way the program entry does.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "app/form_main.h"

namespace apptest {

/// Answers the dialogs from a script and records what was asked.
class ScriptedDialogs : public IDialogs {
public:
  std::deque<bool> cancelAnswers;        // answers to the pending-changes question
  std::vector<std::string> questions;    // texts of the questions asked
  std::vector<std::string> errors;       // texts of the error dialogs
  std::vector<std::string> helpOpened;   // paths handed to the help
  bool helpOpens = true;                 // false: no browser could be started
  int fileDialogs = 0;
  /// The file each file dialog returns, in turn; none = cancelled. When the script
  /// is used up every dialog is cancelled.
  std::deque<std::optional<std::string>> fileAnswers;
  /// Each file dialog as it was shown: its name and the file name it proposed.
  std::vector<std::pair<std::string, std::string>> fileDialogsShown;

  bool AskPendingChanges(const std::string& text) override {
    questions.push_back(text);
    if (cancelAnswers.empty()) return false;
    const bool cancel = cancelAnswers.front();
    cancelAnswers.pop_front();
    return cancel;
  }
  // ---- Questions before an action that cannot be undone (resets). ----
  std::deque<bool> confirmAnswers;       // true = OK; when used up, OK
  std::vector<TQuestion> confirmations;  // each question as it was asked
  bool Confirm(const TQuestion& question) override {
    confirmations.push_back(question);
    if (confirmAnswers.empty()) return true;
    const bool ok = confirmAnswers.front();
    confirmAnswers.pop_front();
    return ok;
  }

  void ShowError(const std::string& text) override { errors.push_back(text); }
  bool OpenHelp(const std::string& path) override {
    helpOpened.push_back(path);
    return helpOpens;
  }
  /// Answers to the list before write all (true = Write); when used up, Write.
  std::deque<bool> writeAnswers;
  std::vector<TWriteList> writeLists;     // each list as it was shown
  std::vector<std::string> foldersOpened;  // paths handed to the file manager
  bool ConfirmWrites(const TWriteList& list) override {
    writeLists.push_back(list);
    if (writeAnswers.empty()) return true;
    const bool write = writeAnswers.front();
    writeAnswers.pop_front();
    return write;
  }
  bool OpenFolder(const std::string& path) override {
    foldersOpened.push_back(path);
    return true;
  }
  /// The line chosen in each history list (-1 = Close); when used up, Close.
  std::deque<int> historyAnswers;
  std::vector<THistoryList> historyLists;  // each history as it was shown
  int ChooseFromHistory(const THistoryList& list) override {
    historyLists.push_back(list);
    if (historyAnswers.empty()) return -1;
    const int line = historyAnswers.front();
    historyAnswers.pop_front();
    return line;
  }
  bool RunFileDialog(TOpenDialog& dialog) override {
    ++fileDialogs;
    fileDialogsShown.emplace_back(dialog.Name(), dialog.FileName());
    if (fileAnswers.empty()) return false;
    const std::optional<std::string> answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (!answer) return false;
    dialog.SetFileName(*answer);
    return true;
  }
};

/// A fresh temporary directory that is the current directory while the object lives.
class TempWorkDir {
public:
  TempWorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavo-app-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempWorkDir() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  /// Writes a file (bytes as given) relative to the directory.
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

/// The lines of two texts that differ, "- " before and "+ " after, each pair once;
/// "" when every line is the same. same(before, after) decides what counts as the same
/// (by default equal text).
inline std::string ChangedLines(
    const std::string& before, const std::string& after,
    const std::function<bool(const std::string&, const std::string&)>& same = {}) {
  std::istringstream a(before), b(after);
  std::string left, right, out;
  while (true) {
    const bool more = static_cast<bool>(std::getline(a, left));
    const bool moreAfter = static_cast<bool>(std::getline(b, right));
    if (!more && !moreAfter) break;
    if (same ? !same(left, right) : left != right) out += "- " + left + "\n+ " + right + "\n";
    left.clear();
    right.clear();
  }
  return out;
}

/// Builds the window with these arguments (no program name) and dialogs.
inline std::unique_ptr<TFormMain> MakeForm(const std::vector<std::string>& arguments,
                                           IDialogs* dialogs,
                                           const std::vector<std::string>& dataFolders = {}) {
  TFormMain::TStartContext start;
  start.arguments = arguments;
  start.dialogs = dialogs;
  start.dataFolders = dataFolders;
  return std::make_unique<TFormMain>(nullptr, start);
}

/// A small language file: languages with their inner XML.
inline std::string LanguageFile(const std::vector<std::pair<std::string, std::string>>& languages) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<languages>\n";
  for (const auto& [code, body] : languages) {
    xml += "<language name=\"" + code + "\">" + body + "</language>\n";
  }
  return xml + "</languages>\n";
}

/// Names of the tab sheets whose tab is visible, in tab order.
inline std::vector<std::string> VisibleTabs(const TFormMain& form) {
  std::vector<std::string> names;
  for (int i = 0; i < form.PageControlMain->PageCount(); ++i) {
    if (form.PageControlMain->Pages(i)->TabVisible()) {
      names.push_back(form.PageControlMain->Pages(i)->Name());
    }
  }
  return names;
}

}  // namespace apptest
