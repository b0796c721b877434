// kavo-programmer: the programmer's window on the desktop.
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <memory>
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

// SIGTERM and SIGINT end the window as its own end does, not in the middle of a line
// of the log: the handler only writes the signal's number into a pipe; the event loop
// reads it there and leaves (every loop, a dialog's too, without asking about unwritten
// changes), and the trace, the log file and the port are closed normally.
int gSignalPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (::write(gSignalPipe[1], &number, 1) < 0) {
    // A full pipe already holds an end request.
  }
  errno = saved;
}

bool CatchEndSignals() {
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  return true;
}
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
    int endSignal = 0;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (CatchEndSignals()) {
      signalNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
      QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&endSignal] {
        unsigned char number = 0;
        while (::read(gSignalPipe[0], &number, 1) == 1) endSignal = number;
        QCoreApplication::exit(0);
      });
    }
    view.ShowCentred();
    QApplication::exec();
    if (endSignal != 0) {
      form.Trace().AppendTrace(form.Trace().Stamp() + ": ===== ended by signal " +
                               (endSignal == SIGTERM ? "SIGTERM" : "SIGINT") + "\n");
      form.Trace().CloseLogFile();
    }
    clock.BeforeWait = nullptr;
    dialogs.SetParentWidget(nullptr);
  }, &clock);
}
