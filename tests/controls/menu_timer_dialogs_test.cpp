/*
 * Checks a menu tree, a timer and file dialogs by calling both their program and their user entry
 * points. The menu tests share a tree built by the fixture, whose handlers append the sender's
 * name to clicks, so a refused click shows as a missing entry. The timer tests call Tick and Wake
 * directly instead of waiting, and call them again from inside the handlers to see nesting
 * refused. The dialog tests feed prepared answers through a provider object and then read the file
 * name the dialog ends up with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls.h"

namespace {

class MenuFixture : public ::testing::Test {
protected:
  // Members are initialised in the order they are declared, so the form must come before the
  // components it owns, and each parent item before its children.
  TForm form{nullptr, "FormMain"};
  TMainMenu* menu = new TMainMenu(&form, "MainMenuProgrammer");
  TMenuItem* datei = new TMenuItem(&form, "Datei", menu);
  TMenuItem* laden = new TMenuItem(&form, "TemplateLaden", datei);
  TMenuItem* sprache = new TMenuItem(&form, "Sprache", menu);
  std::vector<TMenuItem*> languages;
  // Created during member initialisation, before SetUp adds the languages, so it takes index 0
  // under sprache and the first language gets index 1.
  TMenuItem* other = new TMenuItem(&form, "NotRadio", sprache);
  std::vector<std::string> clicks;

  void SetUp() override {
    for (const char* n : {"Deutsch1", "Englisch1", "Russisch1"}) {
      auto* item = new TMenuItem(&form, n, sprache);
      item->SetRadioItem(true);
      // The same group index under one parent makes the three items exclusive; other has no radio
      // flag and must keep its check whatever the group does.
      item->SetGroupIndex(1);
      item->OnClick = [this](TComponent* s) { clicks.push_back(s->Name()); };
      languages.push_back(item);
    }
    laden->SetShortCut("Ctrl+T");
    laden->OnClick = [this](TComponent* s) { clicks.push_back(s->Name()); };
    other->SetChecked(true);
  }
  // Writes one digit per language in creation order, then a bar and the state of other: "010|1"
  // means that the second language is checked and other is still checked.
  std::string Checks() const {
    std::string s;
    for (auto* l : languages) s += l->Checked() ? '1' : '0';
    return s + (other->Checked() ? "|1" : "|0");
  }
};

TEST_F(MenuFixture, TreeAndComponentOrder) {
  EXPECT_EQ(menu->ItemCount(), 2);
  EXPECT_EQ(menu->Items(0), datei);
  EXPECT_EQ(datei->Items(0), laden);
  EXPECT_EQ(laden->ParentItem(), datei);
  EXPECT_EQ(datei->ParentMenu(), menu);
  EXPECT_EQ(datei->ParentItem(), nullptr);
  EXPECT_EQ(sprache->ItemCount(), 4);
  EXPECT_EQ(sprache->Items(1), languages[0]);
  EXPECT_EQ(laden->ShortCut(), "Ctrl+T");
  // The lookup ignores case: "russisch1" has to find the item named "Russisch1".
  EXPECT_EQ(form.FindComponent("russisch1"), languages[2]);
  // The form counts nested items too: the menu, datei, laden, sprache, other and three languages
  // make 8.
  EXPECT_EQ(form.ComponentCount(), 8);
}

TEST_F(MenuFixture, CheckingARadioItemClearsItsGroup) {
  struct Step {
    int index;
    bool value;
    const char* checks;
  };
  // The steps build on each other's state. The fourth unchecks the item that was on, which leaves
  // the group with none checked, and no other item steps in.
  const Step steps[] = {{0, true, "100|1"}, {1, true, "010|1"}, {2, true, "001|1"},
                        {2, false, "000|1"}, {0, true, "100|1"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.index);
    languages[static_cast<std::size_t>(s.index)]->SetChecked(s.value);
    EXPECT_EQ(Checks(), s.checks);
  }
  // Another group index under the same parent is a separate group.
  languages[2]->SetGroupIndex(2);
  // The first language is still checked from the last step of the loop. The third now sits in
  // group 2, so checking it leaves the first alone and gives 101.
  languages[2]->SetChecked(true);
  EXPECT_EQ(Checks(), "101|1");
  EXPECT_TRUE(clicks.empty());  // program checks run no handler
}

TEST_F(MenuFixture, UserClickNeedsTheItemAndItsParentsUsable) {
  EXPECT_TRUE(laden->UserClick());
  laden->SetEnabled(false);
  EXPECT_FALSE(laden->UserClick());
  laden->SetEnabled(true);
  datei->SetVisible(false);
  EXPECT_FALSE(laden->UserClick());
  datei->SetVisible(true);
  datei->SetEnabled(false);
  EXPECT_FALSE(laden->UserClick());
  laden->Click();  // by program it runs regardless
  // Two entries: the first UserClick and the final Click. The three refused clicks, for a disabled
  // item, a hidden parent and a disabled parent, must add nothing.
  EXPECT_EQ(clicks, (std::vector<std::string>{"TemplateLaden", "TemplateLaden"}));
}

TEST_F(MenuFixture, AutoCheckOnlyWhenAsked) {
  EXPECT_TRUE(languages[1]->UserClick());
  EXPECT_EQ(Checks(), "000|1");  // the handler decides; no AutoCheck
  languages[1]->SetAutoCheck(true);
  languages[1]->UserClick();
  EXPECT_EQ(Checks(), "010|1");
  languages[1]->UserClick();  // a radio item stays checked
  EXPECT_EQ(Checks(), "010|1");
  other->SetAutoCheck(true);
  other->UserClick();
  EXPECT_EQ(Checks(), "010|0");
}

TEST_F(MenuFixture, DeletingItemsKeepsTheTreeConsistent) {
  delete languages[1];
  // The deleted pointer has to leave the vector as well, since Checks and the indexing below would
  // otherwise use a destroyed item. After this, sprache goes from four sub-items to three.
  languages.erase(languages.begin() + 1);
  EXPECT_EQ(sprache->ItemCount(), 3);
  delete sprache;  // its sub-items stay owned by the form, without a parent
  EXPECT_EQ(menu->ItemCount(), 1);
  EXPECT_EQ(languages[0]->Parent(), nullptr);
  // With the parent gone, there is no hidden or disabled ancestor left to block the click.
  EXPECT_TRUE(languages[0]->UserClick());
}

TEST(Timer, TicksOnlyWhenEnabledAndNeverNested) {
  TTimer timer(nullptr, "TimerTick");
  timer.SetInterval(300);
  timer.SetInterval(100);
  EXPECT_EQ(timer.Interval(), 100);
  // An interval of 0 is raised to 1, the smallest value the timer keeps here.
  timer.SetInterval(0);
  EXPECT_EQ(timer.Interval(), 1);
  EXPECT_FALSE(timer.Tick());  // no handler
  int ticks = 0;
  // Starts as true so that the later check for false passes only if the handler really ran and its
  // inner Tick was refused.
  bool nestedRan = true;
  timer.OnTimer = [&](TComponent*) {
    ++ticks;
    nestedRan = timer.Tick();
  };
  EXPECT_TRUE(timer.Tick());
  EXPECT_FALSE(nestedRan);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Tick());
  // Still 1: the nested call and the call on the disabled timer ran no handler.
  EXPECT_EQ(ticks, 1);
  // A handler that disables its own timer finishes its tick.
  timer.SetEnabled(true);
  timer.OnTimer = [&](TComponent*) {
    timer.SetEnabled(false);
    ++ticks;
  };
  EXPECT_TRUE(timer.Tick());
  EXPECT_FALSE(timer.Tick());
  EXPECT_EQ(ticks, 2);
}

// The wake handle: Wake runs OnWake between the ticks, never inside a tick or a wake,
// and not while the timer is off.
TEST(Timer, WakesOnlyWhenEnabledAndNeverInsideATick) {
  TTimer timer(nullptr, "TimerTick");
  EXPECT_EQ(timer.WakeHandle(), -1);
  timer.SetWakeHandle(7);
  EXPECT_EQ(timer.WakeHandle(), 7);
  EXPECT_FALSE(timer.Wake());  // no handler
  int wakes = 0, ticks = 0;
  // All three start as true, so each must be overwritten with false by a refused call inside a
  // handler.
  bool wakeInTick = true, tickInWake = true, wakeInWake = true;
  timer.OnWake = [&](TComponent*) {
    ++wakes;
    tickInWake = timer.Tick();
    wakeInWake = timer.Wake();
  };
  timer.OnTimer = [&](TComponent*) {
    ++ticks;
    wakeInTick = timer.Wake();
  };
  EXPECT_TRUE(timer.Wake());
  EXPECT_TRUE(timer.Tick());
  EXPECT_FALSE(tickInWake);
  EXPECT_FALSE(wakeInWake);
  EXPECT_FALSE(wakeInTick);
  // One wake and one tick, although both handlers tried to start further ones; a refused call is
  // dropped and not made up for later.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(ticks, 1);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Wake());
  EXPECT_EQ(wakes, 1);
}

// A scripted provider, as the tests of the window will use.
class ScriptedDialogs : public IFileDialogProvider {
public:
  // Answers are used up from the front, one per dialog run.
  std::vector<std::string> answers;  // "" = cancel
  std::vector<std::string> titles;
  // The title is recorded before the answer is looked at, so cancelled runs are logged too. An
  // empty queue counts as a cancel, and on a cancel the dialog's file name is not touched.
  bool RunFileDialog(TOpenDialog& dialog) override {
    titles.push_back(dialog.Title());
    if (answers.empty()) return false;
    std::string a = answers.front();
    answers.erase(answers.begin());
    if (a.empty()) return false;
    dialog.SetFileName(a);
    return true;
  }
};

TEST(FileDialogs, ExecuteAsksTheProvider) {
  TForm form(nullptr, "FormMain");
  auto* save = new TSaveDialog(&form, "SaveDialogConfig");
  save->SetTitle("Save configuration");
  save->SetDefaultExt("xml");
  save->SetFilter("XML files (*.xml)|*.xml|All files (*.*)|*.*");
  save->SetOptions(ofOverwritePrompt | ofHideReadOnly);
  save->SetFileName("config_0000123.xml");
  EXPECT_TRUE(save->IsSaveDialog());
  EXPECT_TRUE(save->HasOption(ofOverwritePrompt));
  EXPECT_FALSE(save->HasOption(ofFileMustExist));

  // No provider: nothing chosen, name unchanged.
  EXPECT_FALSE(save->Execute());
  EXPECT_EQ(save->FileName(), "config_0000123.xml");

  ScriptedDialogs dialogs;
  form.SetFileDialogProvider(&dialogs);
  struct Case {
    const char* answer;
    bool chosen;
    const char* fileName;
  };
  // The default extension is added only to a chosen name without one: "out/handset" gains ".xml"
  // while "out/handset.cfg" stays. The dot in "dir.d/handset" belongs to the directory, so that
  // name still gains ".xml".
  const Case cases[] = {
      {"", false, "config_0000123.xml"},
      {"out/handset", true, "out/handset.xml"},
      {"out/handset.cfg", true, "out/handset.cfg"},
      {"dir.d/handset", true, "dir.d/handset.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Resets the name so that a case cannot pass on the result of the one before it, and so that
    // the cancel case has a known name to keep.
    save->SetFileName("config_0000123.xml");
    dialogs.answers = {c.answer};
    EXPECT_EQ(save->Execute(), c.chosen);
    EXPECT_EQ(save->FileName(), c.fileName);
  }
  EXPECT_EQ(dialogs.titles.back(), "Save configuration");

  // A dialog's own provider wins over the form's.
  ScriptedDialogs own;
  own.answers = {"x.xml"};
  auto* open = new TOpenDialog(&form, "OpenDialogConfig");
  open->SetProvider(&own);
  EXPECT_TRUE(open->Execute());
  EXPECT_EQ(open->FileName(), "x.xml");
  EXPECT_FALSE(open->IsSaveDialog());
  // One recorded title shows that the dialog's own provider was asked, exactly once.
  EXPECT_EQ(own.titles.size(), 1u);
}

TEST(FileDialogs, FilterPairs) {
  TOpenDialog d(nullptr, "D");
  EXPECT_TRUE(d.FilterPairs().empty());
  d.SetFilter("XML files (*.xml)|*.xml|All files (*.*)|*.*");
  const auto pairs = d.FilterPairs();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].first, "All files (*.*)");
  EXPECT_EQ(pairs[1].second, "*.*");
  // Three parts give one complete pair; the trailing "dangling" has no pattern and is left out.
  d.SetFilter("odd|*.x|dangling");
  EXPECT_EQ(d.FilterPairs().size(), 1u);
}

}  // namespace
