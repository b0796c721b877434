/*
 * Checks how a page control picks its active page when tabs are selected, hidden, shown or
 * deleted, and how a form handles closing. The fixture adds five pages in a fixed order, and the
 * tests rely on that order when they expect a certain neighbour to take over. Page changes made by
 * the program must leave the changes counter at zero; an accepted user selection raises it.
 * Controls on a page serve as probes, since they accept input only while their page is active and
 * enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.h"

namespace {

class PagesFixture : public ::testing::Test {
protected:
  TForm form{nullptr, "FormMain"};
  TPageControl* pc = new TPageControl(&form, "PageControlMain", &form);
  std::vector<TTabSheet*> pages;
  int changes = 0;

  void SetUp() override {
    for (const char* n : {"TabSheetPC_COM", "TabSheetSubscription", "TabSheetConfiguration_1",
                          "TabSheetMORVAN", "TabSheetVyx"})
      pages.push_back(new TTabSheet(&form, n, pc));
    // Attached after the pages are added, so an activation during the filling could not be
    // counted.
    pc->OnChange = [this](TComponent*) { ++changes; };
  }
  // The cast is unchecked, so the name must belong to a tab sheet and not to some other component
  // of the form.
  TTabSheet* Page(const char* name) { return static_cast<TTabSheet*>(form.FindComponent(name)); }
};

TEST_F(PagesFixture, PagesInTabOrderAndTheFirstIsActive) {
  ASSERT_EQ(pc->PageCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pc->Pages(i), pages[static_cast<std::size_t>(i)]);
    EXPECT_EQ(pages[static_cast<std::size_t>(i)]->PageIndex(), i);
    EXPECT_EQ(pages[static_cast<std::size_t>(i)]->PageControl(), pc);
  }
  EXPECT_EQ(pc->Pages(5), nullptr);
  EXPECT_EQ(pc->ActivePage(), pages[0]);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
}

TEST_F(PagesFixture, OnlyTheActivePageIsUsable) {
  auto* edit = new TEdit(&form, "EditAc", Page("TabSheetSubscription"));
  EXPECT_FALSE(edit->IsShowing());
  EXPECT_FALSE(edit->UserTypeChar('1'));
  ASSERT_TRUE(pc->SetActivePage(Page("TabSheetSubscription")));
  EXPECT_TRUE(edit->UserTypeChar('1'));
  EXPECT_EQ(changes, 0);  // program page changes run no handler
}

TEST_F(PagesFixture, ADisabledPageKeepsItsControlsUnusable) {
  // The Morvan page starts disabled: its tab may show, its controls stay unusable.
  TTabSheet* morvan = Page("TabSheetMORVAN");
  morvan->SetEnabled(false);
  auto* box = new TCheckBox(&form, "CheckBoxConfirmation", morvan);
  // A disabled page can still be made active. Its controls then show but refuse input, which is
  // why the two checks below differ.
  pc->SetActivePage(morvan);
  EXPECT_TRUE(box->IsShowing());
  EXPECT_FALSE(box->UserClick());
  morvan->SetEnabled(true);
  EXPECT_TRUE(box->UserClick());
}

// One scenario for hiding tabs. The order of hidden matters, because the active page is chosen
// anew at the moment the active tab disappears.
struct HideCase {
  const char* what;
  std::vector<const char*> hidden;   // tabs hidden in this order
  const char* activeBefore;
  const char* activeAfter;           // nullptr = none
};

TEST_F(PagesFixture, HidingTheActiveTabMovesToANeighbour) {
  // In "skips hidden tabs", page 2 is hidden while page 1 is active; hiding page 1 then has to
  // pass over page 2 and land on page 3. In "previous when last", page 4 has no successor, so the
  // choice falls back to page 3.
  const HideCase cases[] = {
      {"next visible tab", {"TabSheetSubscription"}, "TabSheetSubscription", "TabSheetConfiguration_1"},
      {"skips hidden tabs", {"TabSheetConfiguration_1", "TabSheetSubscription"}, "TabSheetSubscription", "TabSheetMORVAN"},
      {"previous when last", {"TabSheetVyx"}, "TabSheetVyx", "TabSheetMORVAN"},
      {"other tab: active stays", {"TabSheetVyx"}, "TabSheetPC_COM", "TabSheetPC_COM"},
      {"all hidden: none",
       {"TabSheetSubscription", "TabSheetConfiguration_1", "TabSheetMORVAN", "TabSheetVyx", "TabSheetPC_COM"},
       "TabSheetPC_COM", nullptr},
  };
  // The case with all tabs hidden must stay last: the check after the loop needs a control without
  // an active page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases leave tabs hidden, so all are shown again before the starting page is set.
    for (auto* p : pages) p->SetTabVisible(true);
    pc->SetActivePage(Page(c.activeBefore));
    for (const char* h : c.hidden) Page(h)->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), c.activeAfter ? Page(c.activeAfter) : nullptr);
  }
  // Showing a tab when none is active makes it the active page.
  Page("TabSheetVyx")->SetTabVisible(true);
  EXPECT_EQ(pc->ActivePage(), Page("TabSheetVyx"));
  EXPECT_EQ(changes, 0);
}

TEST_F(PagesFixture, UserSelectsOnlyVisibleTabs) {
  Page("TabSheetMORVAN")->SetTabVisible(false);
  EXPECT_FALSE(pc->UserSelectPage(Page("TabSheetMORVAN")));
  EXPECT_FALSE(pc->UserSelectPage(0));  // already active
  EXPECT_TRUE(pc->UserSelectPage(4));
  EXPECT_EQ(pc->ActivePage(), Page("TabSheetVyx"));
  EXPECT_EQ(changes, 1);
  // The literal 0 above is an int and selects by index, while nullptr goes to the overload taking
  // a page, which must refuse it.
  EXPECT_FALSE(pc->UserSelectPage(nullptr));
  // The program may show a page whose tab is hidden.
  EXPECT_TRUE(pc->SetActivePage(Page("TabSheetMORVAN")));
  // A page of another page control is refused.
  auto* otherPc = new TPageControl(&form, "Other", &form);
  auto* foreign = new TTabSheet(&form, "Foreign", otherPc);
  EXPECT_FALSE(pc->SetActivePage(foreign));
  EXPECT_FALSE(pc->UserSelectPage(foreign));
  EXPECT_EQ(pc->ActivePage(), Page("TabSheetMORVAN"));
  pc->SetEnabled(false);
  // Page 0 is visible and not active here, so only the disabled control can be the reason for the
  // refusal.
  EXPECT_FALSE(pc->UserSelectPage(0));
}

TEST_F(PagesFixture, DeletingTheActivePageChoosesAVisibleOne) {
  pc->SetActivePage(pages[2]);
  pages[0]->SetTabVisible(false);
  delete pages[2];
  // Page 0 is hidden, so it is no candidate. Of the visible neighbours, the expected one is the
  // page before the deleted one, not the page after it. The vector still holds the deleted pointer
  // at index 2, which must not be used.
  EXPECT_EQ(pc->ActivePage(), pages[1]);
  EXPECT_EQ(pc->PageCount(), 4);
}

TEST(Form, CloseQueryShowAndClientSize) {
  TForm form(nullptr, "FormMain");
  form.SetClientSize(685, 517);
  EXPECT_EQ(form.ClientWidth(), 685);
  EXPECT_EQ(form.ClientHeight(), 517);
  int shown = 0, closed = 0;
  bool allow = false;
  form.OnShow = [&](TComponent*) { ++shown; };
  // The handler answers through the canClose reference. It captures allow by reference, so
  // changing the variable later changes the answer; a refusal must leave the form open and OnClose
  // unrun.
  form.OnCloseQuery = [&](TComponent*, bool& canClose) { canClose = allow; };
  form.OnClose = [&](TComponent*) { ++closed; };
  form.UserShow();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(form.UserClose());
  EXPECT_FALSE(form.Closed());
  EXPECT_EQ(closed, 0);
  allow = true;
  EXPECT_TRUE(form.Close());
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(closed, 1);
}

}  // namespace
