// kavo-programmer: the programmer's window on the desktop.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "serial/port_list.h"
#include "gui-qt/artwork.h"
#include "gui-qt/qt_clock.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_language.h"
#include "gui-qt/qt_view.h"

namespace {
// Ports that sysfs does not show, such as the pseudo-terminal of the simulated
// handset that scripts/run.sh starts when no cradle is attached:
// KAVO_EXTRA_PORTS holds their paths, separated by ":". They are listed under the
// device name of a cradle so that the port search picks them like one.
void AddExtraPortsFromEnvironment() {
  const char* list = std::getenv("KAVO_EXTRA_PORTS");
  if (list == nullptr) return;
  std::string paths(list);
  std::size_t start = 0;
  while (start <= paths.size()) {
    std::size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::string path = paths.substr(start, end - start);
    if (!path.empty()) AddExtraSerialPort(path, "Silabser-sim");
    start = end + 1;
  }
}
// KAVO_FIRST_FRAME_EXIT=1: once the window has painted its first frame, print
// "first frame" on standard output and quit; for measuring the start-up time and the
// memory of the window (the benchmark bench_session).
class TFirstFrameExit : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] {
        std::fputs("first frame\n", stdout);
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return false;
  }

private:
  bool painted_ = false;
};
}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kavo-programmer"));
  QApplication::setDesktopFileName(QStringLiteral("kavo-programmer"));
  QApplication::setWindowIcon(ApplicationIcon());
  AddExtraPortsFromEnvironment();

  // QApplication has taken its own options (-platform, -style, ...) out of argv.
  std::vector<std::string> arguments(argv, argv + argc);
  TQtDialogs dialogs;
  TQtClock clock;
  return ProgramMain(arguments, dialogs, [&](TFormMain& form) {
    QApplication::setApplicationDisplayName(QString::fromStdString(Application().Title));
    TQtView view(form, ProgramDataFolders());
    view.SetTickGate([&clock] { return clock.Waiting(); });
    clock.BeforeWait = [&view] { view.Refresh(); };
    dialogs.SetParentWidget(&view);
    // Qt's own buttons and file dialogs speak the language chosen in the Sprache menu.
    FollowLanguage(form.State().LanguageCode);
    QObject::connect(&view, &TQtView::Refreshed, [&form] { FollowLanguage(form.State().LanguageCode); });
    TFirstFrameExit firstFrame;
    const char* firstFrameExit = std::getenv("KAVO_FIRST_FRAME_EXIT");
    if (firstFrameExit && std::string(firstFrameExit) == "1") application.installEventFilter(&firstFrame);
    view.ShowCentred();
    QApplication::exec();
    clock.BeforeWait = nullptr;
    dialogs.SetParentWidget(nullptr);
  }, &clock);
}
