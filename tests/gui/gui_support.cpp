/*
 * Creates the test process's one QApplication on first use, pumps its event queue in short bounded
 * rounds, and drives modal dialogs from a heap timer that deletes itself once it has acted or
 * given up.
 */
#include "gui_support.h"

#include "app/own_data_home.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <memory>

QApplication& TestApplication() {
  // QApplication keeps references to argc and argv, so both must outlive it.
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    // Tests draw into memory unless a display is asked for explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("kavo Programmer App"));
    return app;
  }();
  return *application;
}

void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

std::string ScreenshotFolder() { return std::string(KAVO_BINARY_DIR) + "/screenshots"; }

QPointer<QTimer> OnNextModal(std::function<void(QWidget*)> action) {
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      // Stopped before action runs: a nested event loop in there would otherwise tick again.
      poll->stop();
      poll->deleteLater();
      action(modal);
    } else if (++*tries > 2000) {
      // Gives up after about 10 seconds (2000 tries, 5 ms apart).
      poll->stop();
      poll->deleteLater();
    }
  });
  poll->start(5);
  return poll;
}
