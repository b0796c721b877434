#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "controls/controls.h"

namespace {

TEST(Reentrancy, RadioHandlerCheckingAnotherRadioOfItsGroup) {
  TForm form(nullptr, "F");
  auto* a = new TRadioButton(&form, "A", &form);
  auto* b = new TRadioButton(&form, "B", &form);
  int aClicks = 0, bClicks = 0;
  a->OnClick = [&](TComponent*) {
    ++aClicks;
    b->SetChecked(true);
  };
  b->OnClick = [&](TComponent*) { ++bClicks; };
  EXPECT_TRUE(a->UserClick());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(aClicks, 1);
  EXPECT_EQ(bClicks, 1);
}

TEST(Reentrancy, HandlersThatNeverSettleAreCutAtTheDepthLimit) {
  // Two radio buttons whose handlers check each other forever: the nesting stops
  // at the limit instead of exhausting the stack, and the state stays consistent.
  TForm form(nullptr, "F");
  auto* a = new TRadioButton(&form, "A", &form);
  auto* b = new TRadioButton(&form, "B", &form);
  int calls = 0;
  a->OnClick = [&](TComponent*) {
    ++calls;
    b->SetChecked(true);
  };
  b->OnClick = [&](TComponent*) {
    ++calls;
    a->SetChecked(true);
  };
  const long hitsBefore = HandlerDepthLimitHits();
  a->SetChecked(true);
  EXPECT_EQ(calls, kMaxHandlerDepth);
  EXPECT_EQ(HandlerDepthLimitHits(), hitsBefore + 1);
  EXPECT_NE(a->Checked(), b->Checked());
  // Afterwards handlers run normally again.
  auto* c = new TCheckBox(&form, "C", &form);
  int cClicks = 0;
  c->OnClick = [&](TComponent*) { ++cClicks; };
  c->SetChecked(true);
  EXPECT_EQ(cClicks, 1);
}

TEST(Reentrancy, AnEditHandlerThatKeepsChangingItsOwnText) {
  TForm form(nullptr, "F");
  auto* edit = new TEdit(&form, "E", &form);
  int calls = 0;
  edit->OnChange = [&](TComponent*) {
    ++calls;
    edit->SetText(edit->Text() + "x");
  };
  edit->SetText("a");
  EXPECT_EQ(calls, kMaxHandlerDepth);
  EXPECT_EQ(edit->Text(), "a" + std::string(kMaxHandlerDepth, 'x'));
}

TEST(Reentrancy, HandlerMayReplaceOrClearItselfWhileRunning) {
  TForm form(nullptr, "F");
  auto* button = new TButton(&form, "B", &form);
  auto* bar = new TScrollBar(&form, "S", &form);
  std::string log;
  button->OnClick = [&, tag = std::string("first")](TComponent*) {
    button->OnClick = nullptr;  // destroys the stored handler while it runs
    log += tag;                  // its captured state is still valid
  };
  button->UserClick();
  button->UserClick();
  EXPECT_EQ(log, "first");
  bar->OnChange = [&](TComponent*) {
    log += "+";
    bar->OnChange = [&](TComponent*) { log += "-"; };
    bar->SetPosition(bar->Position() + 1);
  };
  bar->SetPosition(5);
  EXPECT_EQ(log, "first+-");
  EXPECT_EQ(bar->Position(), 6);
}

TEST(Reentrancy, CheckBoxHandlerSettingItselfBack) {
  // A handler that refuses the change by unchecking its own box again.
  TForm form(nullptr, "F");
  auto* box = new TCheckBox(&form, "C", &form);
  int calls = 0;
  box->OnClick = [&](TComponent*) {
    ++calls;
    if (box->Checked()) box->SetChecked(false);
  };
  EXPECT_TRUE(box->UserClick());
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(calls, 2);
}

TEST(Reentrancy, KeyFilterThatDisablesItsEdit) {
  TForm form(nullptr, "F");
  auto* edit = new TEdit(&form, "E", &form);
  edit->OnKeyPress = [&](TComponent*, char&) { edit->SetEnabled(false); };
  EXPECT_FALSE(edit->UserTypeChar('1'));
  EXPECT_EQ(edit->Text(), "");
}

}  // namespace

namespace {

TEST(Reentrancy, AThrowingHandlerLeavesTheControlsConsistent) {
  TForm form(nullptr, "F");
  auto* edit = new TEdit(&form, "EditPhrase", &form);
  auto* timer = new TTimer(&form, "TimerTick");
  edit->OnChange = [](TComponent*) { throw std::invalid_argument("'x' is not a valid integer"); };
  timer->OnTimer = [&](TComponent*) { edit->SetText("x"); };
  // The change is made before the handler runs; the error reaches the caller
  // (the view shows it) and the nesting count and the timer recover.
  EXPECT_THROW(timer->Tick(), std::invalid_argument);
  EXPECT_EQ(edit->Text(), "x");
  edit->OnChange = nullptr;
  int ticks = 0;
  timer->OnTimer = [&](TComponent*) { ++ticks; };
  EXPECT_TRUE(timer->Tick());
  EXPECT_EQ(ticks, 1);
  // Depth was given back: a full-depth chain still reaches the limit exactly.
  int calls = 0;
  edit->OnChange = [&](TComponent*) {
    ++calls;
    edit->SetText(edit->Text() + "x");
  };
  edit->SetText("");
  EXPECT_EQ(calls, kMaxHandlerDepth);
}

}  // namespace
