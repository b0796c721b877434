/*
 * Checks how a scroll bar keeps its position within its range, and when a move enables the bar and
 * runs OnChange. Program moves clamp to the range and enable a disabled bar, but only if the
 * position really changes. User moves need an enabled bar and also land on its steps. The
 * fixture's handler records the positions it sees in seen, so an empty list means that nothing
 * ran. Tests that loop over cases detach the handler while they prepare the bar and call SetUp to
 * attach it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/controls.h"

namespace {

class ScrollBarFixture : public ::testing::Test {
protected:
  TForm form{nullptr, "F"};
  TScrollBar* bar = new TScrollBar(&form, "ScrollBarBusyTimer", &form);
  std::vector<int> seen;  // positions the change handler saw

  void SetUp() override {
    bar->OnChange = [this](TComponent* s) {
      EXPECT_EQ(s, bar);
      EXPECT_TRUE(bar->Enabled());  // already enabled when the handler runs
      seen.push_back(bar->Position());
    };
  }
};

struct PositionCase {
  const char* what;
  int min, max, start;
  bool enabledBefore;
  int value;
  int position;
  bool enabledAfter;
  bool handler;
};

TEST_F(ScrollBarFixture, ProgramPositionClampsEnablesAndRunsOnlyOnChange) {
  // The clamped position is what counts, not the requested one. From 85 with maximum 85, a request
  // for 300 clamps to 85, so nothing moves: the bar stays disabled and the handler does not run.
  const PositionCase cases[] = {
      {"inside the range", 25, 1280, 25, true, 100, 100, true, true},
      {"above the range", 25, 1280, 25, true, 2000, 1280, true, true},
      {"below the range", 25, 1280, 100, true, 10, 25, true, true},
      {"same position", 25, 1280, 100, true, 100, 100, true, false},
      {"clamps to the current position", 25, 1280, 25, true, 10, 25, true, false},
      {"disabled bar that moves becomes enabled", 20, 85, 20, false, 40, 40, true, true},
      {"disabled bar that stays stays disabled", 20, 85, 20, false, 20, 20, false, false},
      {"disabled bar clamped onto its position stays disabled", 20, 85, 85, false, 300, 85, false, false},
      {"negative values", 0, 254, 10, true, -5, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bar->OnChange = nullptr;
    bar->SetParams(c.start, c.min, c.max);
    // Set after SetParams, since a move of the position may itself enable the bar and would spoil
    // the starting state of the case.
    bar->SetEnabled(c.enabledBefore);
    seen.clear();
    SetUp();
    bar->SetPosition(c.value);
    EXPECT_EQ(bar->Position(), c.position);
    EXPECT_EQ(bar->Enabled(), c.enabledAfter);
    EXPECT_EQ(seen, c.handler ? std::vector<int>{c.position} : std::vector<int>{});
  }
}

struct RangeCase {
  const char* what;
  int start;
  int min, max;
  int position;
  bool handler;
};

TEST_F(ScrollBarFixture, RangeChangeMovesThePositionIntoTheRange) {
  const RangeCase cases[] = {
      {"position inside stays", 50, 20, 85, 50, false},
      {"position below moves to min", 0, 20, 85, 20, true},
      {"position above moves to max", 100, 20, 85, 85, true},
      {"max below min is raised to min", 50, 60, 10, 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bar->OnChange = nullptr;
    bar->SetParams(c.start, 0, 100);
    // Starting disabled makes Enabled a sign of movement: after SetRange it must be true exactly
    // when the position had to move.
    bar->SetEnabled(false);
    SetUp();
    seen.clear();
    bar->SetRange(c.min, c.max);
    EXPECT_EQ(bar->Min(), c.min);
    // A maximum below the minimum is raised to it: 60 and 10 become the range 60 to 60, which
    // pulls position 50 up to 60.
    EXPECT_EQ(bar->Max(), c.max < c.min ? c.min : c.max);
    EXPECT_EQ(bar->Position(), c.position);
    // A moved position behaves as a program move: enabled, handler once.
    EXPECT_EQ(bar->Enabled(), c.handler);
    EXPECT_EQ(seen, c.handler ? std::vector<int>{c.position} : std::vector<int>{});
  }
}

TEST_F(ScrollBarFixture, MinAndMaxAloneKeepTheRangeOrdered) {
  bar->SetParams(50, 0, 100);
  bar->SetMin(200);  // max follows
  EXPECT_EQ(bar->Min(), 200);
  EXPECT_EQ(bar->Max(), 200);
  EXPECT_EQ(bar->Position(), 200);
  bar->SetMax(10);  // min follows
  EXPECT_EQ(bar->Min(), 10);
  EXPECT_EQ(bar->Max(), 10);
  EXPECT_EQ(bar->Position(), 10);
  // Each call moved the position once: SetParams to 50, SetMin to 200, SetMax to 10. Moving a
  // bound past the other must not cause a second handler run.
  EXPECT_EQ(seen, (std::vector<int>{50, 200, 10}));
}

TEST_F(ScrollBarFixture, UserScrollClampsAndNeedsAUsableBar) {
  bar->SetParams(0, 0, 7);
  // Drops anything SetParams may have recorded, so the list holds user moves alone.
  seen.clear();
  EXPECT_TRUE(bar->UserScroll(3));
  EXPECT_FALSE(bar->UserScroll(3));
  EXPECT_TRUE(bar->UserScroll(99));
  EXPECT_EQ(bar->Position(), 7);
  bar->SetEnabled(false);
  EXPECT_FALSE(bar->UserScroll(1));
  EXPECT_EQ(bar->Position(), 7);
  // Four scrolls but two entries: the repeated 3 changes nothing, 99 is clamped to 7, and the
  // disabled bar refuses the last one.
  EXPECT_EQ(seen, (std::vector<int>{3, 7}));
}

// The technician's positions land on the bar's steps: Min plus a multiple of SmallChange,
// the nearest one; Max is reachable even off the steps. A position that lands where the
// bar already is runs nothing.
TEST_F(ScrollBarFixture, UserScrollLandsOnTheSteps) {
  // Steps are counted from min: with min 25 and step 5, 27 falls back to 25 and 28 goes up to 30.
  // A tie goes up, so 21 with step 2 from 20 becomes 22. With range 0 to 10 and step 3, the last
  // step is 9, yet 10 can still be reached.
  const struct {
    const char* what;
    int min, max, step, start, target, position;
  } cases[] = {
      {"one step up", 25, 1280, 5, 25, 30, 30},
      {"a step of one is any position", 20, 85, 1, 20, 41, 41},
      {"just above a step falls back onto it", 25, 1280, 5, 25, 27, 25},
      {"past the middle goes to the next step", 25, 1280, 5, 25, 28, 30},
      {"below a step", 25, 1280, 5, 100, 98, 100},
      {"even seconds", 20, 254, 2, 20, 21, 22},
      {"even seconds, down", 20, 254, 2, 100, 99, 100},
      {"tens", 60, 300, 10, 60, 74, 70},
      {"above the range", 25, 1280, 5, 25, 5000, 1280},
      {"below the range", 60, 300, 10, 300, -7, 60},
      {"max off the steps", 0, 10, 3, 0, 10, 10},
      {"near max off the steps", 0, 10, 3, 0, 8, 9},
      {"between the last step and max", 0, 10, 3, 0, 11, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bar->OnChange = nullptr;
    bar->SetParams(c.start, c.min, c.max);
    bar->SetSmallChange(c.step);
    SetUp();
    seen.clear();
    // The return value tells whether the bar moved, not whether the target was met: from 100, a
    // target of 98 rounds back to 100 and gives false.
    EXPECT_EQ(bar->UserScroll(c.target), c.position != c.start);
    EXPECT_EQ(bar->Position(), c.position);
    EXPECT_EQ(seen, c.position != c.start ? std::vector<int>{c.position} : std::vector<int>{});
  }
  // A program sets any position; the steps bound only the technician.
  bar->SetParams(25, 25, 1280);
  bar->SetSmallChange(5);
  bar->SetPosition(27);
  EXPECT_EQ(bar->Position(), 27);
}

TEST_F(ScrollBarFixture, EditAndBarSettleAfterOneExchange) {
  // The editors mirror a bar into an edit and back; setting the same value runs nothing.
  auto* edit = new TEdit(&form, "EditBusyTimer", &form);
  int editCalls = 0, barCalls = 0;
  // Done before the counting handlers are attached, so this move is not part of barCalls.
  bar->SetParams(25, 25, 1280);
  edit->OnChange = [&](TComponent*) {
    ++editCalls;
    // std::stoi throws on an empty string, so an emptied edit must leave the bar alone.
    if (!edit->Text().empty()) bar->SetPosition(std::stoi(edit->Text()));
  };
  bar->OnChange = [&](TComponent*) {
    ++barCalls;
    edit->SetText(std::to_string(bar->Position()));
  };
  // The edit handler runs with 2000, the bar clamps to 1280 and writes that back, and the edit
  // handler runs a second time. It then sets 1280 on a bar already there, which runs nothing and
  // ends the exchange, hence one bar call and two edit calls.
  edit->SetText("2000");
  EXPECT_EQ(bar->Position(), 1280);
  EXPECT_EQ(edit->Text(), "1280");
  EXPECT_EQ(barCalls, 1);
  EXPECT_EQ(editCalls, 2);
}

}  // namespace
