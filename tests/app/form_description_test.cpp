// The form description: structure, names, order and geometry of the window.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app_test_support.h"
#include "ui/form_desc.h"

namespace {

using formdesc::Row;

// Edges that only touch don't count as overlapping, because the comparisons are strict: a row at
// left 10 with width 20 ends at 30, and a neighbour starting at left 30 fails the test 30 < 30.
bool Overlap(const Row& a, const Row& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

// Kinds without a rectangle on the window are listed here; any other kind, including one added
// later, falls to the default and must pass the geometry checks.
bool IsVisual(const Row& row) {
  switch (row.kind) {
    case TComponentKind::MainMenu:
    case TComponentKind::MenuItem:
    case TComponentKind::Timer:
    case TComponentKind::OpenDialog:
    case TComponentKind::SaveDialog:
      return false;
    default:
      return true;
  }
}

TEST(FormDescription, NamesAreUniqueAndParentsComeFirst) {
  // The window has no row of its own, yet rows name it as their parent, so its name is entered
  // beforehand. A row called FormMain would therefore be reported as a duplicate.
  std::set<std::string> seen{"FormMain"};
  for (const Row& row : formdesc::Rows()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(seen.insert(std::string(row.name)).second) << "duplicate name";
    EXPECT_TRUE(seen.count(std::string(row.parent))) << "parent " << row.parent << " not before it";
  }
}

TEST(FormDescription, TenPagesInTabOrder) {
  // Declared before the form in each of these tests: locals are destroyed in reverse order, so the
  // window is gone before its working directory is left and deleted.
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  const std::vector<std::string> expected = {
      "TabSheetPC_COM", "TabSheetSubscription", "TabSheetConfiguration_1",
      "TabSheetConfiguration_2", "TabSheetMORVAN", "TabSheetTAG", "TabSheetTramveko",
      "TabSheetReset", "TabSheetManual", "TabSheetVyx"};
  // ASSERT, since the loop below indexes ten pages and must not run when there are fewer.
  ASSERT_EQ(form->PageControlMain->PageCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(form->PageControlMain->Pages(i)->Name(), expected[i]);
}

TEST(FormDescription, WindowBuildsEveryRowInComponentOrder) {
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  const auto& rows = formdesc::Rows();
  // Equal sizes make the index i valid on both sides, so component i can be compared directly with
  // row i.
  ASSERT_EQ(static_cast<std::size_t>(form->ComponentCount()), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].name));
    const TComponent* component = form->Components(static_cast<int>(i));
    EXPECT_EQ(component->Name(), rows[i].name);
    EXPECT_EQ(component->Kind(), rows[i].kind);
    // The cast to TControl holds only for controls. Other components, such as menu items, are
    // compared by name and kind alone here; the menu test checks the parents of the items it
    // lists.
    if (component->IsControl()) {
      const auto* control = static_cast<const TControl*>(component);
      // A control without a parent yields an empty name, which shows up as a mismatch rather than
      // a null dereference.
      const std::string parent = control->Parent() ? control->Parent()->Name() : "";
      EXPECT_EQ(parent, rows[i].parent);
    }
  }
  // These sizes are written out rather than taken from formdesc, so a change of the window's size
  // has to be made here as well.
  EXPECT_EQ(form->ClientWidth(), 685);
  EXPECT_EQ(form->ClientHeight(), 529);
  EXPECT_EQ(form->PageControlMain->Width(), 669);
  EXPECT_EQ(form->PageControlMain->Height(), 425);
}

TEST(FormDescription, ControlsFitTheirParentAndDoNotOverlap) {
  // Holds non-visual rows too, so any row can be looked up as a parent. The pointers stay valid
  // only while Rows() hands out the same storage on every call.
  std::map<std::string, const Row*> byName;
  for (const Row& row : formdesc::Rows()) byName[std::string(row.name)] = &row;
  std::map<std::string, std::vector<const Row*>> children;
  for (const Row& row : formdesc::Rows()) {
    if (!IsVisual(row)) continue;
    SCOPED_TRACE(std::string(row.name));
    int width = formdesc::kClientWidth;
    int height = formdesc::kClientHeight;
    // Rows directly on the page control are measured against the page area, not against
    // PageControlMain's own row. Rows on FormMain keep the client size set above, since byName has
    // no entry for the window and at() would throw.
    if (row.parent == "PageControlMain") {
      width = formdesc::kPageWidth;
      height = formdesc::kPageHeight;
    } else if (row.parent != "FormMain") {
      const Row* parent = byName.at(std::string(row.parent));
      width = parent->width;
      height = parent->height;
    }
    EXPECT_GE(row.left, 0);
    EXPECT_GE(row.top, 0);
    EXPECT_GT(row.width, 0);
    EXPECT_GT(row.height, 0);
    // Positions are relative to the parent, and ending exactly on its edge is allowed: in a parent
    // 669 wide, left 600 with width 69 fits, width 70 does not.
    EXPECT_LE(row.left + row.width, width) << "wider than " << row.parent;
    EXPECT_LE(row.top + row.height, height) << "taller than " << row.parent;
    // Tab sheets share one page area and would all overlap each other, so they aren't collected as
    // siblings. The controls on each sheet still are, under the sheet's name.
    if (row.kind != TComponentKind::TabSheet) children[std::string(row.parent)].push_back(&row);
  }
  // Image3 is the alternative logo in Image1's place.
  const std::set<std::pair<std::string, std::string>> alternatives = {{"Image1", "Image3"}};
  for (const auto& [parent, rows] : children) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Starting at i + 1 compares each pair once and never a row with itself.
      for (std::size_t j = i + 1; j < rows.size(); ++j) {
        const std::pair<std::string, std::string> pair{std::string(rows[i]->name),
                                                       std::string(rows[j]->name)};
        // The pair is built in description order, so the exception matches only while Image1 comes
        // before Image3 in Rows().
        if (alternatives.count(pair)) continue;
        EXPECT_FALSE(Overlap(*rows[i], *rows[j]))
            << rows[i]->name << " overlaps " << rows[j]->name << " in " << parent;
      }
    }
  }
}

TEST(FormDescription, MenuTimerAndFileDialogs) {
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  struct Item {
    TMenuItem* item;
    const char* shortCut;
    TComponent* parent;
  };
  // An empty string means the item has no shortcut. homepage1 appears both as an item and as a
  // parent, because it is a submenu of Hilfe that holds the two URL items.
  const Item items[] = {
      {form->TemplateLaden, "Ctrl+T", form->Datei},  {form->KonfigLaden, "Ctrl+K", form->Datei},
      {form->Speichernunter, "Ctrl+S", form->Datei}, {form->Beenden, "Ctrl+B", form->Datei},
      {form->URL1, "", form->homepage1},             {form->URL2, "", form->homepage1},
      {form->Revision, "", form->About},             {form->homepage1, "", form->Hilfe},
      {form->Anleitung, "F1", form->Hilfe},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.item->Name());
    EXPECT_EQ(item.item->ShortCut(), item.shortCut);
    EXPECT_EQ(item.item->Parent(), item.parent);
  }
  ASSERT_EQ(form->MainMenuProgrammer->ItemCount(), 3);
  EXPECT_EQ(form->MainMenuProgrammer->Items(0), form->Datei);
  EXPECT_EQ(form->MainMenuProgrammer->Items(1), form->Sprache);
  EXPECT_EQ(form->MainMenuProgrammer->Items(2), form->Hilfe);
  ASSERT_EQ(form->Sprache->ItemCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(form->Sprache->Items(i)->RadioItem());
    // Only agreement with the first item's group is required; the group number itself may change.
    EXPECT_EQ(form->Sprache->Items(i)->GroupIndex(), form->Sprache->Items(0)->GroupIndex());
  }
  // The description holds 300 ms; the constructor sets what runs.
  EXPECT_EQ(formdesc::FindRow("TimerTick")->min, 300);
  // Differs from the 300 in the row, so this fails if the constructor no longer overrides the
  // described interval.
  EXPECT_EQ(form->TimerTick->Interval(), 100);
  EXPECT_FALSE(form->TimerTick->Enabled());
  EXPECT_EQ(form->OpenDialogConfig->Filter(), "xml|*.xml");
  EXPECT_EQ(form->OpenDialogConfig->DefaultExt(), "xml");
  EXPECT_EQ(form->OpenDialogConfig->FileName(), "config");
  EXPECT_TRUE(form->OpenDialogConfig->HasOption(ofFileMustExist));
  EXPECT_TRUE(form->SaveDialogConfig->HasOption(ofOverwritePrompt));
  EXPECT_TRUE(form->SaveDialogConfig->IsSaveDialog());
}

TEST(FormDescription, InitialPropertiesOfTheEditors) {
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  struct Limit {
    TEdit* edit;
    int maxLength;
  };
  // Where an editor here and a scroll bar in the ranges below share a name ending, the limit
  // equals the digits of the bar's maximum: 4 for 1280, 3 for 254, 2 for 85. Raising a maximum
  // past a power of ten therefore calls for a longer limit too.
  const Limit limits[] = {
      {form->EditAc, 8},         {form->EditPark, 11},        {form->EditSari, 14},
      {form->ShowSARI, 11},      {form->EditAlarmNr, 30},     {form->EditPin, 4},
      {form->EditBusyTimer, 4},  {form->EditConfirmation, 1}, {form->EditLsVol, 1},
      {form->EditMic, 2},        {form->EditPhrase, 3},       {form->EditShocksSecMorvan, 3},
      {form->EditHorizontalSec, 2}, {form->EditOnHook, 3},    {form->EditRangeAl, 3},
      {form->EditRangeRssi, 2},  {form->EditTK_DTMF_On, 3},   {form->EditIPEICsVyx, 1},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.edit->Name());
    EXPECT_EQ(limit.edit->MaxLength(), limit.maxLength);
  }
  EXPECT_EQ(form->RichEditManualAnswer->MaxLength(), 10000);
  EXPECT_EQ(form->RichEditDebug->MaxLength(), 30000);
  struct Range {
    TScrollBar* bar;
    int min, max;
  };
  const Range ranges[] = {
      {form->ScrollBarLSVol, 0, 7},          {form->ScrollBarSigVol, 0, 1},
      {form->ScrollBarBeep, 0, 3},           {form->ScrollBarMic, 0, 15},
      {form->ScrollBarNiveau, 1, 7},         {form->ScrollBarBusyTimer, 25, 1280},
      {form->ScrollBarShocksSecMorvan, 20, 254}, {form->ScrollShocksSec, 20, 254},
      {form->ScrollBarPreAlarm, 0, 254},     {form->ScrollBarHorizontalSec, 20, 85},
      {form->ScrollBarTK_BS_Anzahl, 1, 5},   {form->ScrollBarTK_BS_Laenge, 1, 6},
      {form->ScrollBarTK_DTMF_On, 60, 300},  {form->ScrollBarTK_DTMF_Off, 60, 300},
      {form->ScrollBarTK_DTMF_Vol, 1, 7},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.bar->Name());
    EXPECT_EQ(range.bar->Min(), range.min);
    EXPECT_EQ(range.bar->Max(), range.max);
  }
  EXPECT_EQ(form->CheckBoxEasy->Caption(), "Easy");
  EXPECT_EQ(form->CheckBoxACFactory->Caption(), "AC Factory");
  EXPECT_EQ(form->ButtonTestLoop->Caption(), "Test mic/speaker loop");
  EXPECT_FALSE(form->CheckBoxMic->Enabled());
  // By VCL convention a speed button with a non-zero group stays down when clicked, and AllowAllUp
  // lets another click release it, so the two properties belong together.
  EXPECT_TRUE(form->SpeedButtonStart->AllowAllUp());
  EXPECT_EQ(form->SpeedButtonStart->GroupIndex(), 1);
  EXPECT_EQ(form->LabelComPortHinweis->Font().Color, clRed);
  EXPECT_EQ(form->EditStatusBar->Font().Size, 10);
  EXPECT_EQ(form->EditStatusBar->Parent(), form->StatusBarEnable);
}

}  // namespace
