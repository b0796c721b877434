#include "gui-qt/qt_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

void TQtClock::Wait(unsigned ms) {
  const bool nested = waiting_;
  waiting_ = true;
  if (BeforeWait) BeforeWait();
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < static_cast<qint64>(ms)) {
    // Paint and timer events only: no click or key reaches the program meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qint64 left = static_cast<qint64>(ms) - elapsed.elapsed();
    if (left > 0) QThread::msleep(static_cast<unsigned long>(left < 10 ? left : 10));
  }
  waiting_ = nested;
}
