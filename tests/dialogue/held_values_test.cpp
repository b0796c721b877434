// The registers a write sends, from the editors and the handset's last answer: a field
// whose editor still shows what the held value became there goes as held; a changed
// editor's goes as the editor's, and a held value the editor could not show is named.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/held_values.h"

namespace {

using namespace held_values;
using command_set::TBusyHandlingRegister;
using command_set::TSensorRegister;
using command_set::TShockRegister;
using command_set::TTramvekoDtmfRegister;

THeldRegisters Busy(int steps, bool confirmation = false) {
  THeldRegisters held;
  held.busyHandling = TBusyHandlingRegister{confirmation, steps};
  return held;
}

struct BusyCase {
  const char* name;
  THeldRegisters held;
  bool confirmation;
  int position;  // the bar
  int steps;     // written
  std::vector<std::string> sentences;
};

TEST(HeldValues, TheBusyTimerGoesAsHeldUntilItsBarMoves) {
  const BusyCase cases[] = {
      {"FF shown as 1280, only the confirmation changed", Busy(0xFF), true, 1280, 0xFF, {}},
      {"FC shown as 1280, bar untouched", Busy(0xFC, true), false, 1280, 0xFC, {}},
      {"FF, bar moved down", Busy(0xFF), false, 1000, 195,
       {"busy timer: the handset held 1300 s (FF), now 1000 s"}},
      {"FE, bar moved away and back to 1280", Busy(0xFE), false, 1275, 250,
       {"busy timer: the handset held 1295 s (FE), now 1275 s"}},
      {"a value the bar can show, moved", Busy(15), false, 200, 35, {}},
      {"a value the bar can show, untouched", Busy(251), false, 1280, 251, {}},
      {"nothing read", THeldRegisters{}, false, 30, 1, {}},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TReplaced> replaced;
    const auto reg = BusyHandlingToWrite(c.held, c.confirmation, c.position, replaced);
    ASSERT_TRUE(reg.has_value());
    EXPECT_EQ(reg->steps, c.steps);
    EXPECT_EQ(reg->confirmation, c.confirmation);
    std::vector<std::string> sentences;
    for (const TReplaced& r : replaced) sentences.push_back(Sentence(r));
    EXPECT_EQ(sentences, c.sentences);
  }
}

TEST(HeldValues, AWriteOfPositionsOutsideTheFieldSendsNothing) {
  std::vector<TReplaced> replaced;
  EXPECT_FALSE(BusyHandlingToWrite(Busy(0xFF), false, 24, replaced));
  EXPECT_FALSE(BusyHandlingToWrite({}, false, 25 + 5 * 256, replaced));
  EXPECT_FALSE(ShockToWrite({}, false, -1, replaced));
  EXPECT_FALSE(SensorsToWrite({}, 0, 86, 0, replaced));
  EXPECT_FALSE(DtmfToWrite({}, -10, 60, 1, replaced));
  EXPECT_TRUE(replaced.empty());
}

// Shock mode 1 is held as the shock register's flag and as the sensor mask 8; a handset
// whose two disagree keeps both while the shock-mode-1 box shows what it showed.
TEST(HeldValues, TheShockFlagAndTheSensorMaskGoAsHeldWhileTheirBoxesShowWhatWasRead) {
  struct Case {
    const char* name;
    bool heldFlag;
    int heldMask;
    bool box;       // shock mode 1 ticked
    int boxesMask;  // what the boxes stand for
    bool flag;      // written
    int mask;       // written
  };
  const Case cases[] = {
      {"flag on, mask horizontal; untouched", true, 2, false, 2, true, 2},
      {"flag off, mask 8; untouched", false, 8, true, 8, false, 8},
      {"flag on, mask horizontal; mode 1 ticked", true, 2, true, 8, true, 8},
      {"flag off, mask 8; mode 1 unticked, mode 2 ticked", false, 8, false, 1, false, 1},
      {"mask with bits no box stands for; untouched", false, 0x12, false, 2, false, 0x12},
      {"mask 9 shows mode 2; untouched", true, 9, false, 1, true, 9},
      {"mask with bits no box stands for; accelerometer ticked", false, 0x12, false, 6, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeldRegisters held;
    held.shock = TShockRegister{c.heldFlag, 30};
    held.sensors = TSensorRegister{10, 60, c.heldMask};
    std::vector<TReplaced> replaced;
    const auto shock = ShockToWrite(held, c.box, 60, replaced);
    ASSERT_TRUE(shock.has_value());
    EXPECT_EQ(shock->sensor1, c.flag);
    EXPECT_EQ(shock->time, 30);
    const auto sensors = SensorsToWrite(held, 10, 20, c.boxesMask, replaced);
    ASSERT_TRUE(sensors.has_value());
    EXPECT_EQ(sensors->mask, c.mask);
  }
}

// Each field of the shock, sensor and DTMF registers: held while its editor shows what
// the held value became, the editor's once changed, and a replaced value the editor
// could not show is named with its raw value.
TEST(HeldValues, EachFieldIsKeptOrReplacedByItsOwnEditor) {
  struct Case {
    const char* name;
    std::function<int(std::vector<TReplaced>&)> write;  // the field written
    int expected;
    std::string sentence;  // "" when nothing held was lost
  };
  THeldRegisters held;
  held.shock = TShockRegister{false, 200};          // 400 s: the bar shows 20
  held.sensors = TSensorRegister{7, 100, 2};        // pre-alarm 7 (shows 6), 33 1/3 s
  held.dtmf = TTramvekoDtmfRegister{3, 0x40, 0};    // 30 ms (shows 60), 640 ms (300), volume 0 (4)
  const Case cases[] = {
      {"shock time untouched", [&](auto& r) { return ShockToWrite(held, false, 20, r)->time; }, 200, ""},
      {"shock time moved", [&](auto& r) { return ShockToWrite(held, false, 100, r)->time; }, 50,
       "shock time: the handset held 400 s (C8), now 100 s"},
      {"pre-alarm untouched", [&](auto& r) { return SensorsToWrite(held, 6, 33, 2, r)->preAlarm; }, 7, ""},
      {"pre-alarm moved", [&](auto& r) { return SensorsToWrite(held, 8, 33, 2, r)->preAlarm; }, 8,
       "pre-alarm: the handset held 7 s (07), now 8 s"},
      {"horizontal untouched", [&](auto& r) { return SensorsToWrite(held, 6, 33, 2, r)->horizontalByte; },
       100, ""},
      {"horizontal moved", [&](auto& r) { return SensorsToWrite(held, 6, 40, 2, r)->horizontalByte; },
       120, "horizontal time: the handset held 33 s and 1/3 (64), now 40 s"},
      {"DTMF pulse untouched", [&](auto& r) { return DtmfToWrite(held, 60, 300, 4, r)->pulse; }, 3, ""},
      {"DTMF pulse moved", [&](auto& r) { return DtmfToWrite(held, 70, 300, 4, r)->pulse; }, 7,
       "DTMF pulse: the handset held 30 ms (03), now 70 ms"},
      {"DTMF pause untouched", [&](auto& r) { return DtmfToWrite(held, 60, 300, 4, r)->pause; }, 0x40, ""},
      {"DTMF volume untouched", [&](auto& r) { return DtmfToWrite(held, 60, 300, 4, r)->volume; }, 0, ""},
      {"DTMF volume moved", [&](auto& r) { return DtmfToWrite(held, 60, 300, 5, r)->volume; }, 5,
       "DTMF volume: the handset held 0 (00), now 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TReplaced> replaced;
    EXPECT_EQ(c.write(replaced), c.expected);
    std::string sentences;
    for (const TReplaced& r : replaced) sentences += Sentence(r);
    EXPECT_EQ(sentences, c.sentence);
  }
}

}  // namespace
