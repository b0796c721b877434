// The page a connection shows, on fake time with the simulated handset answering:
// the technician's Connect and every reconnection (the handset leaves with "r6", it
// stops answering) show the handset in the layout in force. A page the technician
// chose and can see stays; the port page and a page the layout does not show give
// way. Never is the page left on one whose tab is hidden.
#include <functional>
#include <string>

#include "dialogue_test_support.h"

namespace {

using dialoguetest::DialogueTest;

enum class TLayoutStart { Advanced, EasyTicked, Vyx };
enum class TWay { Connect, R6, TimeOut };

struct PageCase {
  const char* name;
  TLayoutStart layout;
  TWay way;
  const char* chosen;    // the page the technician is on before (nullptr: none)
  const char* expected;  // the page shown once the handset is read
};

const char* LayoutName(TLayoutStart layout) {
  switch (layout) {
    case TLayoutStart::Advanced: return "ADVANCED";
    case TLayoutStart::EasyTicked: return "Easy ticked";
    case TLayoutStart::Vyx: return "Vyx layout";
  }
  return "";
}

const PageCase kCases[] = {
    // The standard layout: the page chosen stays, whatever brought the connection.
    {"standard, Connect on the numbers page", TLayoutStart::EasyTicked, TWay::Connect,
     "TabSheetConfiguration_1", "TabSheetConfiguration_1"},
    {"standard, Connect on the handset page", TLayoutStart::Advanced, TWay::Connect,
     "TabSheetTAG", "TabSheetTAG"},
    {"standard, Connect on the reset page", TLayoutStart::Advanced, TWay::Connect,
     "TabSheetReset", "TabSheetReset"},
    {"standard, r6 on the manual page", TLayoutStart::Advanced, TWay::R6, "TabSheetManual",
     "TabSheetManual"},
    {"standard, r6 on the numbers page", TLayoutStart::EasyTicked, TWay::R6,
     "TabSheetConfiguration_1", "TabSheetConfiguration_1"},
    {"standard, time-out on the alarms page", TLayoutStart::Advanced, TWay::TimeOut,
     "TabSheetMORVAN", "TabSheetMORVAN"},
    {"standard, time-out on the handset page", TLayoutStart::EasyTicked, TWay::TimeOut,
     "TabSheetTAG", "TabSheetTAG"},
    // A page this layout does not show (left over, or none at all): the handset page.
    {"standard, Connect on the hidden Vyx page", TLayoutStart::Advanced, TWay::Connect,
     "TabSheetVyx", "TabSheetTAG"},
    {"standard, Connect with no page", TLayoutStart::Advanced, TWay::Connect, nullptr,
     "TabSheetTAG"},
    {"standard, r6 on the hidden Vyx page", TLayoutStart::EasyTicked, TWay::R6, "TabSheetVyx",
     "TabSheetTAG"},
    {"standard, time-out with no page", TLayoutStart::Advanced, TWay::TimeOut, nullptr,
     "TabSheetTAG"},
    // The Vyx layout: its page stays; a hidden page gives way to it; the port page stays.
    {"Vyx, Connect on the Vyx page", TLayoutStart::Vyx, TWay::Connect, "TabSheetVyx",
     "TabSheetVyx"},
    {"Vyx, Connect on the port page", TLayoutStart::Vyx, TWay::Connect, "TabSheetPC_COM",
     "TabSheetPC_COM"},
    {"Vyx, Connect on the hidden numbers page", TLayoutStart::Vyx, TWay::Connect,
     "TabSheetConfiguration_1", "TabSheetVyx"},
    {"Vyx, r6 on the Vyx page", TLayoutStart::Vyx, TWay::R6, "TabSheetVyx", "TabSheetVyx"},
    {"Vyx, time-out with no page", TLayoutStart::Vyx, TWay::TimeOut, nullptr, "TabSheetVyx"},
};

class ConnectPageTest : public DialogueTest {
protected:
  void SetUp() override {}  // each case builds its own window

  void Start(TLayoutStart layout) {
    Build(layout == TLayoutStart::Advanced ? std::vector<std::string>{"ADVANCED"}
                                           : std::vector<std::string>{});
    if (layout == TLayoutStart::EasyTicked) {
      ASSERT_TRUE(form_->CheckBoxEasy->UserClick());
      ASSERT_FALSE(form_->State().VyxLayout);
    }
  }
  void Choose(const char* name) {
    auto* page = name ? dynamic_cast<TTabSheet*>(form_->FindComponent(name)) : nullptr;
    if (name) {
      ASSERT_NE(page, nullptr) << name;
    }
    // The technician clicks a visible tab; a page the layout hides can only be left
    // over from before (set by program, as a layout change leaves it).
    if (page && page->TabVisible()) {
      if (form_->PageControlMain->ActivePage() != page) {
        ASSERT_TRUE(form_->PageControlMain->UserSelectPage(page));
      }
    } else {
      form_->PageControlMain->SetActivePage(page);
    }
  }
  std::string Shown() const {
    TTabSheet* page = form_->PageControlMain->ActivePage();
    return page ? page->Name() : "(none)";
  }
  /// The whole conversation through the handset model until the read-all run ended.
  void ConnectByModel() { ASSERT_GE(ConnectAndReadAll(), 0); }
};

TEST_F(ConnectPageTest, EveryConnectionShowsAVisiblePageOfTheLayoutInForce) {
  for (const PageCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " (" + LayoutName(c.layout) + ")");
    commands_.clear();
    model_.reset();
    Start(c.layout);
    if (c.way == TWay::Connect) {
      Choose(c.chosen);
      ConnectByModel();
    } else {
      ConnectByModel();
      Choose(c.chosen);
      if (c.way == TWay::R6) {
        Answer("r6\r\n");
      } else {
        // The handset stops answering a read: lost after the time-out.
        form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
        Sent();
        Tick(46);
        ASSERT_NE(TraceText().find("===== TIMEOUT!"), std::string::npos);
      }
      Tick();
      ASSERT_EQ(form_->State().LinkState, TLinkState::Waking) << "the connection starts again";
      ASSERT_GT(Settle(), 0);
      ASSERT_EQ(form_->Run().ReadAllStep, 0);
    }
    EXPECT_EQ(Shown(), c.expected);
    ASSERT_NE(form_->PageControlMain->ActivePage(), nullptr);
    EXPECT_TRUE(form_->PageControlMain->ActivePage()->TabVisible()) << "a hidden page is shown";
    EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  }
}

// From the port page the standard layout goes on to the handset's settings: the
// subscription page first, then the PARK answer chooses between it (no PARK) and
// the numbers. The handset the tests use is subscribed.
TEST_F(ConnectPageTest, FromThePortPageTheStandardLayoutShowsTheSubscribedHandsetsNumbers) {
  for (TLayoutStart layout : {TLayoutStart::Advanced, TLayoutStart::EasyTicked}) {
    SCOPED_TRACE(LayoutName(layout));
    commands_.clear();
    model_.reset();
    Start(layout);
    Choose("TabSheetPC_COM");
    form_->UserShow();
    ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
    EXPECT_EQ(Shown(), "TabSheetSubscription") << "at once, while the handset is woken";
    for (int tick = 0; tick < 300 && !(form_->State().LinkState == TLinkState::Ready &&
                                        form_->Run().ReadAllStep == 0 && !commands_.empty() &&
                                        commands_.back().empty());
         ++tick) {
      Step();
    }
    ASSERT_FALSE(form_->EditParkHex->Text().empty());
    EXPECT_EQ(Shown(), "TabSheetConfiguration_1");
  }
}

}  // namespace
