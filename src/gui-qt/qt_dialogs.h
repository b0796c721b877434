// The program's questions and file choices as Qt dialogs: the pending-changes question,
// the open and save dialogs of the configuration files, the error dialog and the help.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

#include "ui/dialogs.h"

class TQtDialogs : public IDialogs {
public:
  TQtDialogs();
  ~TQtDialogs() override;

  /// The window the dialogs belong to (centred on it, modal to it); nullptr = none.
  void SetParentWidget(QWidget* parent) { parent_ = parent; }

  /// An information message with OK and Cancel; true when Cancel was chosen.
  bool AskPendingChanges(const std::string& text) override;
  /// A warning with OK (captioned with the action's name) and Cancel; the question's
  /// default button is the box's default, Escape is Cancel. True when OK was chosen.
  bool Confirm(const TQuestion& question) override;
  void ShowError(const std::string& text) override;
  /// Hands the help page to the desktop's browser as a file URL.
  bool OpenHelp(const std::string& path) override;
  /// The list before write all: a dialog with the question, the lines in a read-only
  /// list, Write and Cancel (the default and the Escape key); true for Write.
  bool ConfirmWrites(const TWriteList& list) override;
  /// The handset's history: a dialog with the question, the operations in a list (the
  /// newest chosen), "Restore this configuration" and Close (the default and the
  /// Escape key); the line chosen with Restore, or -1.
  int ChooseFromHistory(const THistoryList& list) override;
  /// Hands the folder to the desktop's file manager as a file URL.
  bool OpenFolder(const std::string& path) override;
  /// Runs a Qt file dialog with the dialog's title, filter, default extension, file
  /// name and options (overwrite question, file must exist).
  bool RunFileDialog(TOpenDialog& dialog) override;

  /// Whether the desktop's own file dialog may be used; off, Qt's dialog is used
  /// everywhere (it behaves the same on every desktop, and tests can drive it).
  void SetNativeFileDialogs(bool native) { native_ = native; }

  /// How a URL reaches the desktop; tests replace it to see what would be opened.
  std::function<bool(const QUrl&)> UrlOpener;

  /// The dialog's "description|pattern|..." filter as Qt name filters ("xml (*.xml)").
  static QStringList NameFilters(const TOpenDialog& dialog);

private:
  QPointer<QWidget> parent_;
  bool native_ = true;
};
