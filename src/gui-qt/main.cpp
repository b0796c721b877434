// kavo-programmer: the programmer's window on the desktop.
#include <QApplication>

#include <string>
#include <vector>

#include "app/program.h"
#include "gui-qt/artwork.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_language.h"
#include "gui-qt/qt_view.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kavo-programmer"));
  QApplication::setDesktopFileName(QStringLiteral("kavo-programmer"));
  QApplication::setWindowIcon(ApplicationIcon());

  // QApplication has taken its own options (-platform, -style, ...) out of argv.
  std::vector<std::string> arguments(argv, argv + argc);
  TQtDialogs dialogs;
  return ProgramMain(arguments, dialogs, [&](TFormMain& form) {
    QApplication::setApplicationDisplayName(QString::fromStdString(Application().Title));
    TQtView view(form, ProgramDataFolders());
    dialogs.SetParentWidget(&view);
    // Qt's own buttons and file dialogs speak the language chosen in the Sprache menu.
    FollowLanguage(form.LanguageCode);
    QObject::connect(&view, &TQtView::Refreshed, [&form] { FollowLanguage(form.LanguageCode); });
    view.ShowCentred();
    QApplication::exec();
    dialogs.SetParentWidget(nullptr);
  });
}
