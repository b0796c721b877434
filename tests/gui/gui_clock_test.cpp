// The window's clock: a wait of the program keeps the window painted but runs no tick.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/form_main.h"
#include "gui-qt/qt_clock.h"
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

}  // namespace
