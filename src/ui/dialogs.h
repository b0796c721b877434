// The few places where the program asks the technician something or hands a file to
// the desktop: the pending-changes question, the file dialogs, the error dialog and
// the help. The Qt window implements it; tests script the answers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/containers.h"

/// The two buttons of a question.
enum class TQuestionButton { Ok, Cancel };

/// A question before an action that cannot be undone (a handset reset, a factory
/// reset): a warning with the buttons OK and Cancel. Cancel is the default, so that
/// Enter or Escape does nothing.
struct TQuestion {
  /// The whole question, in the technician's language.
  std::string text;
  /// The OK button's caption (the action's name); "" = the platform's OK.
  std::string okCaption;
  /// The Cancel button's caption; "" = the platform's Cancel.
  std::string cancelCaption;
  TQuestionButton defaultButton = TQuestionButton::Cancel;
};

class IDialogs : public IFileDialogProvider {
public:
  ~IDialogs() override = default;

  /// The default button of the pending-changes question: Cancel (stay), so that
  /// Enter does not discard unwritten changes.
  static constexpr TQuestionButton kPendingChangesDefault = TQuestionButton::Cancel;
  /// Asks before an action that cannot be undone. Returns true when the technician
  /// chose OK; Cancel, Escape or closing the question return false.
  virtual bool Confirm(const TQuestion& question) = 0;

  /// The pending-changes question: an information message with the buttons OK and
  /// Cancel. Returns true when the technician chose Cancel (stay).
  virtual bool AskPendingChanges(const std::string& text) = 0;
  /// The application's error dialog (for example an invalid number in an editor).
  virtual void ShowError(const std::string& text) = 0;
  /// Opens the help page at path in the desktop's browser. Returns true when it was
  /// handed over.
  virtual bool OpenHelp(const std::string& path) = 0;
  /// The list shown before write all: a question, one line per setting that will be
  /// written ("Alarm number: 112 → 0800123"), and the captions of the two buttons.
  /// Cancel is the default button. Returns true when the technician chose Write.
  struct TWriteList {
    std::string question;
    std::vector<std::string> lines;
    std::string writeCaption;
    std::string cancelCaption;
  };
  virtual bool ConfirmWrites(const TWriteList& list) = 0;
  /// The handset's history from the register: a question, one line per operation
  /// (newest first), and the captions of the two buttons. Returns the line chosen with
  /// Restore, or -1 for Close (the default), Escape or no choice.
  struct THistoryList {
    std::string question;
    std::vector<std::string> lines;
    std::string restoreCaption;
    std::string closeCaption;
  };
  virtual int ChooseFromHistory(const THistoryList&) { return -1; }
  /// Opens a folder in the desktop's file manager. Returns true when it was handed over.
  virtual bool OpenFolder(const std::string& path) = 0;
  // RunFileDialog(TOpenDialog&) comes from IFileDialogProvider: it fills the dialog's
  // FileName and returns true when the technician chose a file.

  /// The application's help file (the start page of the HTML help).
  const std::string& HelpFilePath() const { return helpFile_; }
  void SetHelpFilePath(std::string path) { helpFile_ = std::move(path); }

private:
  std::string helpFile_;
};

/// Answers without asking anyone: OK to every question, no file chosen, errors and
/// help dropped. Used when the window is built without a dialogs object.
class TSilentDialogs : public IDialogs {
public:
  bool AskPendingChanges(const std::string&) override { return false; }
  bool Confirm(const TQuestion&) override { return true; }
  void ShowError(const std::string&) override {}
  bool OpenHelp(const std::string&) override { return false; }
  bool ConfirmWrites(const TWriteList&) override { return true; }
  bool OpenFolder(const std::string&) override { return false; }
  bool RunFileDialog(TOpenDialog&) override { return false; }
};
