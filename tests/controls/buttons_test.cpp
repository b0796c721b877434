/*
 * Exercises check boxes, radio buttons, plain buttons, speed buttons and images on small forms,
 * comparing what the program can do to a control with what the technician can do through
 * UserClick. The tests check the control's state together with a record of OnClick calls, because
 * a change of state and a handler run do not always go together. The step tables are cumulative:
 * the controls are not rebuilt between rows, so the expected state of a row depends on the rows
 * above it. Controls are created with new on an owning form and are not deleted here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.h"

namespace {

TEST(CheckBox, ProgramAndUserChanges) {
  struct Step {
    const char* what;
    bool user;      // a click by the technician, else SetChecked(value)
    // Read only when user is false; a user click toggles whatever state the box has, so in those
    // rows the value has no effect.
    bool value;
    bool checked;   // state afterwards
    int clicks;     // handler calls so far
  };
  const Step steps[] = {
      {"set unchecked: no change", false, false, false, 0},
      {"set checked", false, true, true, 1},
      {"set checked again", false, true, true, 1},
      {"user click unchecks", true, false, false, 2},
      {"user click checks", true, false, true, 3},
      {"set unchecked", false, false, false, 4},
  };
  TForm form(nullptr, "F");
  auto* box = new TCheckBox(&form, "CheckBoxMic", &form);
  int clicks = 0;
  box->OnClick = [&](TComponent* sender) {
    EXPECT_EQ(sender, box);
    ++clicks;
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.user) {
      EXPECT_TRUE(box->UserClick());
    } else {
      box->SetChecked(s.value);
    }
    EXPECT_EQ(box->Checked(), s.checked);
    EXPECT_EQ(clicks, s.clicks);
  }
  // Disabling blocks the technician alone: UserClick reports false, and the count stays at the 4
  // reached by the last step.
  box->SetEnabled(false);
  EXPECT_FALSE(box->UserClick());
  EXPECT_EQ(clicks, 4);
  // Program changes work on a disabled box and still run the handler.
  box->SetChecked(true);
  // The last step left the box unchecked, so this is a real change and the count goes from 4 to 5.
  // Setting the state it already had would have run nothing.
  EXPECT_EQ(clicks, 5);
}

class RadioFixture : public ::testing::Test {
protected:
  // Members are initialized in the order they are declared, so the form has to stay above the
  // group boxes that take it as owner and parent.
  TForm form{nullptr, "F"};
  TGroupBox* group = new TGroupBox(&form, "GroupBoxOffHook", &form);
  TGroupBox* other = new TGroupBox(&form, "GroupBoxShocks", &form);
  std::vector<TRadioButton*> radios;
  TRadioButton* elsewhere = nullptr;
  std::vector<std::string> clicks;

  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      auto* r = new TRadioButton(&form, "RadioButtonOffHook_" + std::to_string(i), group);
      r->OnClick = [this](TComponent* s) { clicks.push_back(s->Name()); };
      radios.push_back(r);
    }
    elsewhere = new TRadioButton(&form, "RadioButtonShocks1", other);
    elsewhere->OnClick = [this](TComponent* s) { clicks.push_back(s->Name()); };
    // Checking by program runs the handler as well, so the list is cleared afterwards to keep this
    // call out of a test's first expectation.
    elsewhere->SetChecked(true);
    clicks.clear();
  }
  // Gives one digit for each radio button of the first group in index order, then a bar and the
  // one in the other group: "0100|1" means button 1 is checked and the outsider is still checked.
  std::string States() const {
    std::string s;
    for (auto* r : radios) s += r->Checked() ? '1' : '0';
    return s + (elsewhere->Checked() ? "|1" : "|0");
  }
};

TEST_F(RadioFixture, GroupsFollowTheParent) {
  struct Step {
    const char* what;
    int index;
    bool user;
    bool value;
    const char* states;
    std::vector<std::string> clicks;
  };
  // Checking 3 while 1 is checked records a click for 3 alone; the button that loses its check
  // stays silent. Unchecking by program is silent too, unlike a check box, and leaves the group
  // with none checked.
  const Step steps[] = {
      {"check 1 by program", 1, false, true, "0100|1", {"RadioButtonOffHook_1"}},
      {"check 1 again: nothing", 1, false, true, "0100|1", {}},
      {"check 3 by program unchecks 1", 3, false, true, "0001|1", {"RadioButtonOffHook_3"}},
      {"uncheck 3 by program runs nothing", 3, false, false, "0000|1", {}},
      {"user clicks 0", 0, true, true, "1000|1", {"RadioButtonOffHook_0"}},
      {"user clicks checked 0: nothing", 0, true, true, "1000|1", {}},
      {"user clicks 2", 2, true, true, "0010|1", {"RadioButtonOffHook_2"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    clicks.clear();
    if (s.user) {
      radios[static_cast<std::size_t>(s.index)]->UserClick();
    } else {
      radios[static_cast<std::size_t>(s.index)]->SetChecked(s.value);
    }
    EXPECT_EQ(States(), s.states);
    EXPECT_EQ(clicks, s.clicks);
  }
}

TEST_F(RadioFixture, DisabledGroupTakesNoClicks) {
  group->SetEnabled(false);
  EXPECT_FALSE(radios[2]->UserClick());
  EXPECT_EQ(States(), "0000|1");
  EXPECT_TRUE(clicks.empty());
  // Enabled again before hiding, so that the second refusal can come only from the group being
  // invisible.
  group->SetEnabled(true);
  group->SetVisible(false);
  EXPECT_FALSE(radios[2]->UserClick());
  EXPECT_EQ(States(), "0000|1");
}

TEST(Button, ProgramClickAlwaysUserClickOnlyWhenUsable) {
  TForm form(nullptr, "F");
  auto* page = new TPanel(&form, "P", &form);
  auto* button = new TButton(&form, "ButtonAc_W", page);
  int clicks = 0;
  button->OnClick = [&](TComponent*) { ++clicks; };
  EXPECT_TRUE(button->UserClick());
  button->SetEnabled(false);
  EXPECT_FALSE(button->UserClick());
  button->Click();  // the program presses a disabled button: its handler runs
  // One user click and one program click; the refused user click added nothing.
  EXPECT_EQ(clicks, 2);
  button->SetEnabled(true);
  // The button itself is enabled and visible here; its hidden parent alone makes the user click
  // fail.
  page->SetVisible(false);
  EXPECT_FALSE(button->UserClick());
  EXPECT_EQ(clicks, 2);
  button->OnClick = nullptr;  // a cleared handler is simply not run
  page->SetVisible(true);
  EXPECT_TRUE(button->UserClick());
}

struct SpeedStep {
  const char* what;
  int button;      // 0 or 1
  bool user;
  bool down;       // for SetDown
  // One digit per button after the step, button 0 first, with 1 for down.
  const char* states;
  int clicks;
};

TEST(SpeedButton, ToggleGroupsAndAllowAllUp) {
  // Two buttons of group 1 on one panel; AllowAllUp on the first only.
  TForm form(nullptr, "F");
  auto* panel = new TPanel(&form, "P", &form);
  TSpeedButton* b[2] = {new TSpeedButton(&form, "SpeedButtonStart", panel),
                        new TSpeedButton(&form, "Other", panel)};
  int clicks = 0;
  for (auto* x : b) {
    x->SetGroupIndex(1);
    x->OnClick = [&](TComponent*) { ++clicks; };
  }
  // Set on button 0 alone, so a second user click releases it (row 2), while the same click on
  // button 1 leaves it down (row 6) though OnClick still runs.
  b[0]->SetAllowAllUp(true);
  const SpeedStep steps[] = {
      {"user presses 0", 0, true, false, "10", 1},
      {"user releases 0 (all up allowed)", 0, true, false, "00", 2},
      {"program sets 0 down: no handler", 0, false, true, "10", 2},
      {"program sets 1 down releases 0", 1, false, true, "01", 2},
      {"1 cannot come up alone by program", 1, false, false, "01", 2},
      {"user click on down 1 keeps it down but runs OnClick", 1, true, false, "01", 3},
      {"user presses 0 releases 1", 0, true, false, "10", 4},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.user) {
      EXPECT_TRUE(b[s.button]->UserClick());
    } else {
      b[s.button]->SetDown(s.down);
    }
    std::string states;
    for (auto* x : b) states += x->Down() ? '1' : '0';
    EXPECT_EQ(states, s.states);
    EXPECT_EQ(clicks, s.clicks);
  }
  b[0]->SetEnabled(false);
  EXPECT_FALSE(b[0]->UserClick());
  // Refusing the click must not release the button: it stays down as the last step left it.
  EXPECT_TRUE(b[0]->Down());
  EXPECT_EQ(clicks, 4);
}

TEST(SpeedButton, GroupZeroNeverStaysDown) {
  TForm form(nullptr, "F");
  auto* b = new TSpeedButton(&form, "B", &form);
  int clicks = 0;
  b->OnClick = [&](TComponent*) { ++clicks; };
  // Group 0 makes a plain push button: SetDown reports false, and a user click runs the handler
  // without leaving the button down.
  EXPECT_FALSE(b->SetDown(true));
  EXPECT_FALSE(b->Down());
  EXPECT_TRUE(b->UserClick());
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 1);
  b->SetGroupIndex(2);
  b->SetAllowAllUp(true);
  EXPECT_TRUE(b->SetDown(true));
  // Going back to group 0 releases a button that was down in group 2; otherwise it would stay down
  // in a group that does not allow it.
  b->SetGroupIndex(0);
  EXPECT_FALSE(b->Down());
}

TEST(Image, ClickOnlyWhenShown) {
  TForm form(nullptr, "F");
  auto* image = new TImage(&form, "Image4", &form);
  image->SetPictureName("mini.png");
  int clicks = 0;
  image->OnClick = [&](TComponent*) { ++clicks; };
  image->SetVisible(false);
  EXPECT_FALSE(image->UserClick());
  image->SetVisible(true);
  EXPECT_TRUE(image->UserClick());
  image->Click();
  // The click on the hidden image is not counted; the user click on the shown one and the
  // program's Click are.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(image->PictureName(), "mini.png");
}

}  // namespace
