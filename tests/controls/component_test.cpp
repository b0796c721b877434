/*
 * Checks what the controls share: the owner's component list, the parent's control list, name
 * lookup, kinds, colors and usability. Owner and parent are separate relations, and the tests
 * follow both: the owner lists everything created on it, while the parent lists only the controls
 * placed directly in it. Deleting or moving a component has to keep both lists in step. The last
 * test walks the parent chain, where the state of a container decides what user input does to the
 * controls inside.
 */
#include <gtest/gtest.h>

#include "controls/controls.h"

namespace {

TEST(Component, OwnerKeepsCreationOrderAndFindsByNameIgnoringCase) {
  TForm form(nullptr, "FormMain");
  auto* box = new TGroupBox(&form, "GroupBoxAudio", &form);
  auto* edit = new TEdit(&form, "EditLsVol", box);
  // A timer has no parent, yet it takes a place in the owner's list, which puts the scroll bar at
  // index 3.
  auto* timer = new TTimer(&form, "TimerTick");
  auto* bar = new TScrollBar(&form, "ScrollBarLSVol", box);

  ASSERT_EQ(form.ComponentCount(), 4);
  EXPECT_EQ(form.Components(0), box);
  EXPECT_EQ(form.Components(1), edit);
  EXPECT_EQ(form.Components(2), timer);
  EXPECT_EQ(form.Components(3), bar);
  // An index outside 0 to 3 yields null, on either side of the range.
  EXPECT_EQ(form.Components(4), nullptr);
  EXPECT_EQ(form.Components(-1), nullptr);
  EXPECT_EQ(bar->ComponentIndex(), 3);

  EXPECT_EQ(form.FindComponent("editlsvol"), edit);
  EXPECT_EQ(form.FindComponent("EDITLSVOL"), edit);
  // Ignoring case does not mean matching a prefix: a name one letter short finds nothing.
  EXPECT_EQ(form.FindComponent("EditLsVo"), nullptr);
  EXPECT_EQ(form.FindComponent(""), nullptr);

  EXPECT_EQ(edit->Kind(), TComponentKind::Edit);
  EXPECT_STREQ(edit->ClassName(), "TEdit");
  EXPECT_TRUE(edit->IsControl());
  EXPECT_FALSE(timer->IsControl());
  EXPECT_EQ(edit->Parent(), box);
  EXPECT_EQ(box->ControlCount(), 2);
  EXPECT_EQ(box->Controls(1), bar);
}

TEST(Component, DeletingAComponentLeavesOwnerAndParent) {
  TForm form(nullptr, "F");
  auto* box = new TGroupBox(&form, "Box", &form);
  auto* a = new TCheckBox(&form, "A", box);
  auto* b = new TCheckBox(&form, "B", box);
  delete a;
  // The later entry moves up to close the gap, so indexes taken before a deletion may point to
  // another component afterwards.
  ASSERT_EQ(form.ComponentCount(), 2);
  EXPECT_EQ(form.Components(1), b);
  ASSERT_EQ(box->ControlCount(), 1);
  EXPECT_EQ(box->Controls(0), b);
  // Deleting a parent before its children leaves them without a parent.
  delete box;
  EXPECT_EQ(b->Parent(), nullptr);
  // Only the box leaves the owner's list, from 2 down to 1; its former child is still owned by the
  // form.
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Component, ParentCyclesAreRefused) {
  TForm form(nullptr, "F");
  auto* outer = new TPanel(&form, "Outer", &form);
  auto* inner = new TGroupBox(&form, "Inner", outer);
  // The inner box sits in the outer panel, so this would close a loop in which walking up the
  // parents never ends. The refused call leaves the old parent in place.
  EXPECT_FALSE(outer->SetParent(inner));
  EXPECT_FALSE(outer->SetParent(outer));
  EXPECT_EQ(outer->Parent(), &form);
  EXPECT_TRUE(inner->SetParent(&form));
  // Moving the inner box takes it out of the panel's list and adds it to the form's, which then
  // holds both.
  EXPECT_EQ(outer->ControlCount(), 0);
  EXPECT_EQ(form.ControlCount(), 2);
}

TEST(Component, KindNamesCoverEveryKind) {
  const std::pair<TComponentKind, const char*> cases[] = {
      {TComponentKind::Form, "TForm"},           {TComponentKind::Panel, "TPanel"},
      {TComponentKind::PageControl, "TPageControl"}, {TComponentKind::TabSheet, "TTabSheet"},
      {TComponentKind::GroupBox, "TGroupBox"},   {TComponentKind::Label, "TLabel"},
      {TComponentKind::Edit, "TEdit"},           {TComponentKind::CheckBox, "TCheckBox"},
      {TComponentKind::RadioButton, "TRadioButton"}, {TComponentKind::ScrollBar, "TScrollBar"},
      {TComponentKind::ComboBox, "TComboBox"},   {TComponentKind::Button, "TButton"},
      {TComponentKind::SpeedButton, "TSpeedButton"}, {TComponentKind::RichEdit, "TRichEdit"},
      {TComponentKind::Image, "TImage"},         {TComponentKind::MainMenu, "TMainMenu"},
      {TComponentKind::MenuItem, "TMenuItem"},   {TComponentKind::Timer, "TTimer"},
      {TComponentKind::OpenDialog, "TOpenDialog"}, {TComponentKind::SaveDialog, "TSaveDialog"},
  };
  for (const auto& [kind, name] : cases) EXPECT_STREQ(KindName(kind), name);
}

TEST(Component, ColorsMapToRgb) {
  // The result is ordered 0xRRGGBB, with red in the high byte.
  EXPECT_EQ(ColorToRGB(clRed), 0xFF0000u);
  EXPECT_EQ(ColorToRGB(clLime), 0x00FF00u);
  EXPECT_EQ(ColorToRGB(clYellow), 0xFFFF00u);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  EXPECT_TRUE(IsSystemColor(clWindow));
  EXPECT_FALSE(IsSystemColor(clWhite));
}

// Usability through the parent chain: a disabled or hidden container makes the
// controls inside unusable for the technician, and user input then does nothing.
struct UsableCase {
  const char* what;
  // A plain function pointer is enough because the lambdas in the table capture nothing; the
  // controls come in as arguments.
  void (*setup)(TForm&, TPanel&, TGroupBox&, TEdit&);
  bool usable;
  // Differs from usable when something is disabled but not hidden: a disabled edit is still
  // showing, whereas hiding it or a container clears both.
  bool showing;
};

TEST(Component, UsableThroughTheParentChain) {
  const UsableCase cases[] = {
      {"all visible and enabled", [](TForm&, TPanel&, TGroupBox&, TEdit&) {}, true, true},
      {"edit disabled", [](TForm&, TPanel&, TGroupBox&, TEdit& e) { e.SetEnabled(false); }, false, true},
      {"edit hidden", [](TForm&, TPanel&, TGroupBox&, TEdit& e) { e.SetVisible(false); }, false, false},
      {"group box disabled", [](TForm&, TPanel&, TGroupBox& g, TEdit&) { g.SetEnabled(false); }, false, true},
      {"group box hidden", [](TForm&, TPanel&, TGroupBox& g, TEdit&) { g.SetVisible(false); }, false, false},
      {"panel disabled", [](TForm&, TPanel& p, TGroupBox&, TEdit&) { p.SetEnabled(false); }, false, true},
      {"panel hidden", [](TForm&, TPanel& p, TGroupBox&, TEdit&) { p.SetVisible(false); }, false, false},
      {"form disabled", [](TForm& f, TPanel&, TGroupBox&, TEdit&) { f.SetEnabled(false); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so what one setup disables or hides does not carry over to the
    // next.
    TForm form(nullptr, "F");
    auto* panel = new TPanel(&form, "P", &form);
    auto* box = new TGroupBox(&form, "G", panel);
    auto* edit = new TEdit(&form, "E", box);
    auto* check = new TCheckBox(&form, "C", box);
    c.setup(form, *panel, *box, *edit);
    EXPECT_EQ(edit->IsUsable(), c.usable);
    EXPECT_EQ(edit->IsShowing(), c.showing);
    EXPECT_EQ(edit->UserTypeChar('5'), c.usable);
    EXPECT_EQ(edit->Text(), c.usable ? "5" : "");
    // The check box beside the edit shares the containers' fate.
    const bool containerOk = panel->IsUsable() && box->IsUsable();
    // Where only the edit is disabled or hidden, the containers stay usable and the check box
    // still toggles. A disabled or hidden container stops both controls.
    EXPECT_EQ(check->UserClick(), containerOk);
    EXPECT_EQ(check->Checked(), containerOk);
  }
}

}  // namespace
