// The scroll bars with steps and the clamped edits that mirror them, in the window
// model: every bar moves by its own step and marks its write only when its value
// changed; what the technician types stays as typed until the edit is left or Enter
// is pressed, and is clamped then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "editor_test_support.h"

namespace {

class BarSteps : public EditorWindowTest {
protected:
  // Makes the page of a bar or edit the shown one and every group around it usable.
  void Show(TTabSheet* page, TControl* control) {
    page->SetEnabled(true);
    page->SetTabVisible(true);
    ASSERT_TRUE(form_->PageControlMain->SetActivePage(page));
    for (TControl* c = control; c && c != page; c = c->Parent()) {
      c->SetVisible(true);
      c->SetEnabled(true);
    }
    ASSERT_TRUE(control->IsUsable()) << control->Name();
  }
  TTabSheet* Page(const char* name) {
    return static_cast<TTabSheet*>(form_->FindComponent(name));
  }
  template <class T>
  T* Find(const char* name) {
    return static_cast<T*>(form_->FindComponent(name));
  }
};

struct StepCase {
  const char* bar;
  const char* page;
  const char* edit;       // the edit that shows the bar's value
  const char* write;      // the write button it marks
  int smallChange, largeChange;
};

std::ostream& operator<<(std::ostream& out, const StepCase& c) { return out << c.bar; }

class BarStep : public BarSteps, public ::testing::WithParamInterface<StepCase> {};

// The steps come from the form description; every arrow click moves the bar by its step,
// up to the top, and the edit shows each value: no click is undone by the edit's rounding.
TEST_P(BarStep, EachArrowClickMovesOneStepAndMarks) {
  const StepCase& c = GetParam();
  auto* bar = Find<TScrollBar>(c.bar);
  auto* edit = Find<TEdit>(c.edit);
  auto* write = Find<TButton>(c.write);
  ASSERT_TRUE(bar && edit && write);
  EXPECT_EQ(bar->SmallChange(), c.smallChange);
  EXPECT_EQ(bar->LargeChange(), c.largeChange);
  form_->CheckBoxTKProtokoll->SetChecked(true);  // the Tramveko values are usable
  Show(Page(c.page), bar);
  bar->SetPosition(bar->Min());
  int expected = bar->Min();
  while (expected < bar->Max()) {
    write->SetEnabled(false);
    EXPECT_TRUE(bar->UserScroll(bar->Position() + bar->SmallChange()));
    expected += c.smallChange;
    ASSERT_EQ(bar->Position(), expected);
    ASSERT_EQ(edit->Text(), std::to_string(expected));
    ASSERT_TRUE(write->Enabled()) << expected;
  }
  // At the top a click changes nothing and marks nothing; neither does a track click
  // back and forth that ends where it began.
  write->SetEnabled(false);
  EXPECT_FALSE(bar->UserScroll(bar->Max() + c.smallChange));
  EXPECT_FALSE(write->Enabled());
  EXPECT_TRUE(bar->UserScroll(bar->Position() - bar->LargeChange()));
  EXPECT_EQ(bar->Position(), bar->Max() - c.largeChange);
  EXPECT_EQ(edit->Text(), std::to_string(bar->Max() - c.largeChange));
}

// A drag lands anywhere: the bar keeps only positions the edit shows as they are, and
// a drag that ends where the value was marks nothing.
TEST_P(BarStep, ADragEndsOnAStepAndMarksOnlyAChange) {
  const StepCase& c = GetParam();
  auto* bar = Find<TScrollBar>(c.bar);
  auto* edit = Find<TEdit>(c.edit);
  auto* write = Find<TButton>(c.write);
  form_->CheckBoxTKProtokoll->SetChecked(true);
  Show(Page(c.page), bar);
  for (int target = bar->Min() - 3; target <= bar->Max() + 3; ++target) {
    bar->SetPosition(bar->Min());
    edit->SetText(std::to_string(bar->Min()));
    write->SetEnabled(false);
    bar->UserScroll(target);
    const int at = bar->Position();
    ASSERT_TRUE((at - bar->Min()) % c.smallChange == 0 || at == bar->Max()) << target;
    ASSERT_LE(std::abs(at - std::clamp(target, bar->Min(), bar->Max())), c.smallChange / 2)
        << target;
    ASSERT_EQ(edit->Text(), std::to_string(at)) << target;
    ASSERT_EQ(write->Enabled(), at != bar->Min()) << target;
  }
}

const StepCase kStepCases[] = {
    {"ScrollBarBusyTimer", "TabSheetMORVAN", "EditBusyTimer", "ButtonBusyNo_W", 5, 50},
    {"ScrollBarShocksSecMorvan", "TabSheetMORVAN", "EditShocksSecMorvan", "ButtonShocksMorvan_W", 2, 10},
    {"ScrollBarTK_DTMF_On", "TabSheetTramveko", "EditTK_DTMF_On", "ButtonTK_W", 10, 50},
    {"ScrollBarTK_DTMF_Off", "TabSheetTramveko", "EditTK_DTMF_Off", "ButtonTK_W", 10, 50},
    {"ScrollBarHorizontalSec", "TabSheetMORVAN", "EditHorizontalSec", "ButtonShocksMorvan_W", 1, 1},
    {"ScrollBarPreAlarm", "TabSheetMORVAN", "EditPreAlarm", "ButtonShocksMorvan_W", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, BarStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.bar); });

TEST_F(BarSteps, TheShockTimeOfTheOlderPageHasTheSameSteps) {
  EXPECT_EQ(form_->ScrollShocksSec->SmallChange(), 2);
  EXPECT_EQ(form_->ScrollShocksSec->LargeChange(), 10);
}

struct TypedCase {
  const char* title;
  const char* edit;
  const char* bar;
  const char* write;
  int start;          // the bar before the typing
  const char* typed;  // typed key by key
  int position;       // the bar once the typing is done
  const char* shown;  // the edit then
};

std::ostream& operator<<(std::ostream& out, const TypedCase& c) { return out << c.title; }

class Typed : public BarSteps, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(Typed, TheEditKeepsWhatIsTypedAndClampsWhenDone) {
  const TypedCase& c = GetParam();
  auto* edit = Find<TEdit>(c.edit);
  auto* bar = Find<TScrollBar>(c.bar);
  auto* write = Find<TButton>(c.write);
  Show(form_->TabSheetMORVAN, edit);
  bar->SetEnabled(true);
  bar->SetPosition(c.start);
  edit->SetText(std::to_string(c.start));
  ASSERT_EQ(bar->Position(), c.start);
  write->SetEnabled(false);
  edit->SetText("");  // select all and delete: an empty edit changes nothing
  ASSERT_EQ(bar->Position(), c.start);
  std::string typed;
  for (const char* key = c.typed; *key; ++key) {
    ASSERT_TRUE(edit->UserTypeChar(static_cast<char32_t>(*key)));
    typed += *key;
    EXPECT_EQ(edit->Text(), typed) << "no rewrite under the caret";
    EXPECT_EQ(bar->Position(), c.start) << "the bar waits for the end of the typing";
  }
  edit->UserFinishEditing();
  EXPECT_EQ(bar->Position(), c.position);
  EXPECT_EQ(edit->Text(), c.shown);
  EXPECT_EQ(write->Enabled(), c.position != c.start) << "marked only for a changed value";
  // Finishing again (the focus comes back and leaves) changes nothing.
  write->SetEnabled(false);
  edit->UserFinishEditing();
  EXPECT_EQ(bar->Position(), c.position);
  EXPECT_FALSE(write->Enabled());
}

const TypedCase kTypedCases[] = {
    {"busy_100", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 25, "100", 100, "100"},
    {"busy_10", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 640, "10", 25, "25"},
    {"busy_10_at_25", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 25, "10", 25, "25"},
    {"busy_2000", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 25, "2000", 1280, "1280"},
    {"busy_127", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 25, "127", 125, "125"},
    {"busy_27_stays", "EditBusyTimer", "ScrollBarBusyTimer", "ButtonBusyNo_W", 25, "27", 25, "25"},
    {"horizontal_40", "EditHorizontalSec", "ScrollBarHorizontalSec", "ButtonShocksMorvan_W", 20, "40", 40, "40"},
    {"horizontal_99", "EditHorizontalSec", "ScrollBarHorizontalSec", "ButtonShocksMorvan_W", 20, "99", 85, "85"},
    {"horizontal_5", "EditHorizontalSec", "ScrollBarHorizontalSec", "ButtonShocksMorvan_W", 50, "5", 20, "20"},
    {"shock_300", "EditShocksSecMorvan", "ScrollBarShocksSecMorvan", "ButtonShocksMorvan_W", 20, "300", 254, "254"},
    {"shock_5", "EditShocksSecMorvan", "ScrollBarShocksSecMorvan", "ButtonShocksMorvan_W", 100, "5", 20, "20"},
    {"shock_121", "EditShocksSecMorvan", "ScrollBarShocksSecMorvan", "ButtonShocksMorvan_W", 20, "121", 120, "120"},
    {"prealarm_255", "EditPreAlarm", "ScrollBarPreAlarm", "ButtonShocksMorvan_W", 0, "255", 254, "254"},
    {"prealarm_minus", "EditPreAlarm", "ScrollBarPreAlarm", "ButtonShocksMorvan_W", 10, "-5", 0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Typed, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Enter or leaving the edit with nothing in it leaves the bar where it is; a text set
// by program (a read, a configuration load) still moves the bar at once.
TEST_F(BarSteps, AnEmptyEditAndAProgramSetAreAsBefore) {
  Show(form_->TabSheetMORVAN, form_->EditBusyTimer);
  form_->ScrollBarBusyTimer->SetPosition(300);
  form_->EditBusyTimer->SetText("");
  form_->EditBusyTimer->UserFinishEditing();
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 300);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "");
  form_->EditBusyTimer->SetText("100");
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 100);
  form_->EditBusyTimer->SetText("1");
  EXPECT_EQ(form_->ScrollBarBusyTimer->Position(), 25);
  EXPECT_EQ(form_->EditBusyTimer->Text(), "25");
}

}  // namespace
