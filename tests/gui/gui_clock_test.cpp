// The window's clock: a wait of the program keeps the window painted but runs no tick.
// The timer's wake handle (a line end of an answer-paced connection) is taken between
// the ticks, and not during a wait.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/form_main.h"
#include "gui-qt/qt_clock.h"
#include "serial/platform/wake_event.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"

namespace {

class PaintCounter : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(QtClock, AWaitRepaintsButRunsNoTick) {
  TestApplication();
  TQtClock clock;
  TFormMain::TStartContext start;
  start.clock = &clock;
  start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  TFormMain form(nullptr, start);
  TQtView view(form, start.dataFolders);
  view.SetTickGate([&clock] { return clock.Waiting(); });
  int refreshesBeforeWait = 0;
  clock.BeforeWait = [&] { ++refreshesBeforeWait; view.Refresh(); };
  view.ShowCentred();
  ProcessEvents();

  int ticks = 0;
  form.TimerTick->OnTimer = [&ticks](TComponent*) { ++ticks; };
  form.TimerTick->SetEnabled(true);
  view.Refresh();  // the Qt timer follows the model's

  PaintCounter painted;
  painted.resize(40, 40);
  painted.show();
  ProcessEvents();
  const int paintsBefore = painted.paints;
  QTimer::singleShot(100, &painted, [&painted] { painted.update(); });

  const int ticksBefore = ticks;
  QElapsedTimer elapsed;
  elapsed.start();
  clock.Wait(500);
  EXPECT_GE(elapsed.elapsed(), 500);
  EXPECT_FALSE(clock.Waiting());
  EXPECT_EQ(ticks, ticksBefore) << "no tick while the program waits";
  EXPECT_GT(painted.paints, paintsBefore) << "the window is painted during the wait";
  EXPECT_EQ(refreshesBeforeWait, 1);

  // After the wait the ticks come again.
  QElapsedTimer after;
  after.start();
  while (ticks == ticksBefore && after.elapsed() < 2000) ProcessEvents();
  EXPECT_GT(ticks, ticksBefore);
}

TEST(QtClock, ARaisedWakeHandleWakesTheTimerBetweenTicksButNotDuringAWait) {
  TestApplication();
  TQtClock clock;
  TFormMain::TStartContext start;
  start.clock = &clock;
  start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  TFormMain form(nullptr, start);
  TQtView view(form, start.dataFolders);
  view.SetTickGate([&clock] { return clock.Waiting(); });
  view.ShowCentred();
  CWakeEvent lineEnd;
  ASSERT_GE(lineEnd.Handle(), 0);
  int wakes = 0;
  form.TimerTick->SetWakeHandle(lineEnd.Handle());
  form.TimerTick->OnWake = [&](TComponent*) {
    ++wakes;
    lineEnd.Clear();
  };
  form.TimerTick->OnTimer = [](TComponent*) {};
  form.TimerTick->SetInterval(60000);  // no tick comes in this test
  form.TimerTick->SetEnabled(true);
  view.Refresh();
  ProcessEvents();
  EXPECT_EQ(wakes, 0);

  lineEnd.Signal();
  QElapsedTimer elapsed;
  elapsed.start();
  while (wakes == 0 && elapsed.elapsed() < 2000) ProcessEvents();
  EXPECT_EQ(wakes, 1) << "taken at once, long before the next tick";
  ProcessEvents();
  EXPECT_EQ(wakes, 1) << "lowered by its owner: once";

  // During a wait the program takes nothing; the line end is taken after it.
  QTimer::singleShot(50, [&lineEnd] { lineEnd.Signal(); });
  clock.Wait(300);
  EXPECT_EQ(wakes, 1) << "no wake while the program waits";
  view.AfterEvent();  // the end of the event that waited
  elapsed.restart();
  while (wakes == 1 && elapsed.elapsed() < 2000) ProcessEvents();
  EXPECT_EQ(wakes, 2);

  // A timer that is off is not woken.
  form.TimerTick->SetEnabled(false);
  view.Refresh();
  lineEnd.Signal();
  for (int i = 0; i < 20; ++i) ProcessEvents();
  EXPECT_EQ(wakes, 2);
  lineEnd.Clear();
}

}  // namespace
