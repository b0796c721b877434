/*
 * Shows the program's questions, errors and file choices as modal Qt dialogs built on the stack,
 * so a method returns once the technician has answered. The message boxes and the two list dialogs
 * share the title from Title(), and each dialog takes parent_ as its window, which may be null.
 * Closing a question box or a list dialog counts as the cancelling answer. Help pages and folders
 * bypass the dialogs and go to the desktop through UrlOpener. RunFileDialog copies the settings of
 * a TOpenDialog into a QFileDialog and writes path and filter back after acceptance.
 */
#include "gui-qt/qt_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "controls/dialogs.h"

namespace {

// Read anew for each dialog, because main sets the display name after the application object
// exists. Qt itself falls back to the application name, so the literal serves when both are empty.
QString Title() {
  const QString name = QGuiApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("kavo Programmer App") : name;
}

}  // namespace

// The bool of openUrl becomes the result of OpenHelp and OpenFolder; a replacement must keep that
// meaning.
TQtDialogs::TQtDialogs() : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

TQtDialogs::~TQtDialogs() = default;

bool TQtDialogs::AskPendingChanges(const std::string& text) {
  QMessageBox box(QMessageBox::Information, Title(), QString::fromStdString(text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("PendingChangesQuestion"));
  // Enter follows the shared constant, while Escape stays Cancel whichever button is the default.
  box.setDefaultButton(kPendingChangesDefault == TQuestionButton::Cancel ? QMessageBox::Cancel
                                                                         : QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  // The sense is the reverse of Confirm: true means Cancel, so Escape or closing the box also
  // gives true.
  return box.exec() == QMessageBox::Cancel;
}

bool TQtDialogs::Confirm(const TQuestion& question) {
  QMessageBox box(QMessageBox::Warning, Title(), QString::fromStdString(question.text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("ConfirmQuestion"));
  // An empty caption keeps Qt's standard button text, which follows the translation that
  // FollowLanguage installs.
  if (!question.okCaption.empty()) {
    box.button(QMessageBox::Ok)->setText(QString::fromStdString(question.okCaption));
  }
  if (!question.cancelCaption.empty()) {
    box.button(QMessageBox::Cancel)->setText(QString::fromStdString(question.cancelCaption));
  }
  box.setDefaultButton(question.defaultButton == TQuestionButton::Ok ? QMessageBox::Ok
                                                                     : QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

void TQtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Title(), QString::fromStdString(text), QMessageBox::Ok,
                  parent_);
  box.setObjectName(QStringLiteral("ErrorDialog"));
  box.exec();
}

bool TQtDialogs::OpenHelp(const std::string& path) {
  // Calling an empty std::function would throw, so a cleared opener is reported as a failure, like
  // an empty path.
  if (path.empty() || !UrlOpener) return false;
  return UrlOpener(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool TQtDialogs::ConfirmWrites(const TWriteList& list) {
  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("WriteListDialog"));
  dialog.setWindowTitle(Title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* question = new QLabel(QString::fromStdString(list.question), &dialog);
  question->setWordWrap(true);
  layout->addWidget(question);
  auto* lines = new QListWidget(&dialog);
  lines->setObjectName(QStringLiteral("WriteListLines"));
  // The lines are for reading: without selection and focus the keyboard stays with the two
  // buttons.
  lines->setSelectionMode(QAbstractItemView::NoSelection);
  lines->setFocusPolicy(Qt::NoFocus);
  for (const std::string& line : list.lines) lines->addItem(QString::fromStdString(line));
  lines->setMinimumWidth(460);
  layout->addWidget(lines);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* write = buttons->addButton(QString::fromStdString(list.writeCaption),
                                          QDialogButtonBox::AcceptRole);
  write->setObjectName(QStringLiteral("WriteListWrite"));
  // Push buttons in a QDialog are auto-default, so Write would otherwise take over the Enter key
  // as soon as it got the focus.
  write->setAutoDefault(false);
  QPushButton* cancel = buttons->addButton(QString::fromStdString(list.cancelCaption),
                                           QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("WriteListCancel"));
  // A button box without an explicit default promotes its first accept button when shown, which
  // would be Write.
  cancel->setDefault(true);
  cancel->setFocus();
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return dialog.exec() == QDialog::Accepted;
}

int TQtDialogs::ChooseFromHistory(const THistoryList& list) {
  QDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("HistoryDialog"));
  dialog.setWindowTitle(Title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* question = new QLabel(QString::fromStdString(list.question), &dialog);
  question->setWordWrap(true);
  layout->addWidget(question);
  auto* lines = new QListWidget(&dialog);
  lines->setObjectName(QStringLiteral("HistoryLines"));
  lines->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const std::string& line : list.lines) lines->addItem(QString::fromStdString(line));
  // The first row is preselected, so Restore has a target without a click. In an empty list the
  // current row stays -1, and Restore then gives the same result as Close.
  if (lines->count() > 0) lines->setCurrentRow(0);
  lines->setMinimumWidth(640);
  layout->addWidget(lines);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* restore = buttons->addButton(QString::fromStdString(list.restoreCaption),
                                            QDialogButtonBox::AcceptRole);
  restore->setObjectName(QStringLiteral("HistoryRestore"));
  restore->setAutoDefault(false);
  QPushButton* close = buttons->addButton(QString::fromStdString(list.closeCaption),
                                          QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("HistoryClose"));
  close->setDefault(true);
  close->setFocus();
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // A row is still current when the dialog is closed, so the answer must be tested before the row
  // is read. The row equals the index in list.lines, since the items were added in that order.
  if (dialog.exec() != QDialog::Accepted) return -1;
  return lines->currentRow();
}

bool TQtDialogs::OpenFolder(const std::string& path) {
  if (path.empty() || !UrlOpener) return false;
  return UrlOpener(QUrl::fromLocalFile(QString::fromStdString(path)));
}

QStringList TQtDialogs::NameFilters(const TOpenDialog& dialog) {
  QStringList filters;
  for (const auto& [description, pattern] : dialog.FilterPairs()) {
    QString patterns = QString::fromStdString(pattern);
    // Qt separates patterns by spaces: "Files" with "*.xml;*.cfg" becomes "Files (*.xml *.cfg)".
    // Without a description the patterns serve as the label too.
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString label = QString::fromStdString(description).trimmed();
    if (label.isEmpty()) label = patterns;
    filters << QStringLiteral("%1 (%2)").arg(label, patterns.trimmed());
  }
  return filters;
}

bool TQtDialogs::RunFileDialog(TOpenDialog& dialog) {
  const bool save = dialog.IsSaveDialog();
  QFileDialog files(parent_, QString::fromStdString(dialog.Title()));
  files.setObjectName(QString::fromStdString(dialog.Name()));
  files.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  files.setFileMode(!save && dialog.HasOption(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
  QFileDialog::Options options;
  if (!native_) options |= QFileDialog::DontUseNativeDialog;
  // QFileDialog asks before overwriting by default, so the question has to be switched off when
  // the option is absent.
  if (save && !dialog.HasOption(ofOverwritePrompt)) options |= QFileDialog::DontConfirmOverwrite;
  files.setOptions(options);

  const QStringList filters = NameFilters(dialog);
  if (!filters.isEmpty()) {
    files.setNameFilters(filters);
    // FilterIndex counts from 1 and the list from 0: index 2 selects entry 1. With two filters, 0
    // or 5 falls back to the first.
    const int index = dialog.FilterIndex() - 1;
    files.selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
  }
  if (!dialog.DefaultExt().empty()) files.setDefaultSuffix(QString::fromStdString(dialog.DefaultExt()));

  const QFileInfo proposed(QString::fromStdString(dialog.FileName()));
  QString folder = QString::fromStdString(dialog.InitialDir());
  // The initial folder wins over the one in the file name. For "/data/a.xml" without an initial
  // folder, "/data" is opened and "a.xml" proposed; a bare "a.xml" has the path "." and leaves the
  // current folder.
  if (folder.isEmpty() && !dialog.FileName().empty() && proposed.path() != QStringLiteral(".")) {
    folder = proposed.absolutePath();
  }
  files.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
  if (!dialog.FileName().empty()) files.selectFile(proposed.fileName());

  // Leaving here keeps the file name and filter index of the TOpenDialog as they were.
  if (files.exec() != QDialog::Accepted) return false;
  const QStringList chosen = files.selectedFiles();
  if (chosen.isEmpty()) return false;
  dialog.SetFileName(QDir::toNativeSeparators(chosen.first()).toStdString());
  // The search gives -1 when the reported filter is not in the list; the old index then stays.
  const int filter = static_cast<int>(filters.indexOf(files.selectedNameFilter()));
  if (filter >= 0) dialog.SetFilterIndex(filter + 1);
  return true;
}
