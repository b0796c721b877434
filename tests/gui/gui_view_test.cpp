// The view over a small form built here: one widget per component, input reaching the
// components as the technician's input, and every widget following its component.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <string>

#include "controls/controls.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"

namespace {

// A form with one component of every kind the view draws, and counters of the handlers.
struct SmallForm {
  // SmallForm never deletes the components it creates. Each gets the form as its first constructor
  // argument, and a component placed inside another gets that one as its third.
  TForm form{nullptr, "SmallForm"};
  std::map<std::string, int> calls;

  TPageControl* pages = nullptr;
  TTabSheet* first = nullptr;
  TTabSheet* second = nullptr;
  TTabSheet* hiddenPage = nullptr;
  TGroupBox* group = nullptr;
  TEdit* digits = nullptr;
  TEdit* status = nullptr;
  TCheckBox* check = nullptr;
  TRadioButton* radioA = nullptr;
  TRadioButton* radioB = nullptr;
  TScrollBar* bar = nullptr;
  TComboBox* combo = nullptr;
  TButton* button = nullptr;
  TSpeedButton* start = nullptr;
  TLabel* label = nullptr;
  TRichEdit* rich = nullptr;
  TImage* image = nullptr;
  TMainMenu* menu = nullptr;
  TMenuItem* file = nullptr;
  TMenuItem* load = nullptr;
  TMenuItem* language = nullptr;
  TMenuItem* german = nullptr;
  TMenuItem* english = nullptr;
  TTimer* timer = nullptr;

  // The handler captures this, so the SmallForm must stay where it was built. A missing name
  // starts at 0, so the first call leaves 1.
  TNotifyEvent Count(const std::string& name) {
    return [this, name](TComponent*) { ++calls[name]; };
  }

  SmallForm() {
    form.SetClientSize(400, 300);
    form.SetColor(clWhite);
    form.SetCaption("Small form");
    pages = new TPageControl(&form, "Pages", &form);
    pages->SetBounds(8, 8, 384, 250);
    first = new TTabSheet(&form, "First", pages);
    first->SetCaption("First page");
    second = new TTabSheet(&form, "Second", pages);
    second->SetCaption("Second page");
    hiddenPage = new TTabSheet(&form, "HiddenPage", pages);
    hiddenPage->SetCaption("Hidden page");
    // The third page starts without a visible tab, but it still counts as page 2 in the tab
    // widget.
    hiddenPage->SetTabVisible(false);
    group = new TGroupBox(&form, "Group", first);
    group->SetBounds(4, 4, 370, 200);
    group->SetCaption("Group");
    digits = new TEdit(&form, "Digits", group);
    digits->SetBounds(10, 20, 100, 21);
    // Four characters bound the typing: with "12" in the edit, typing "3456" ends at "1234".
    digits->SetMaxLength(4);
    // The filter gets the key by reference, and setting it to 0 refuses it. '\b' has to pass as
    // well, or Backspace would be refused along with the letters.
    digits->OnKeyPress = [](TComponent*, char& key) {
      if ((key < '0' || key > '9') && key != '\b') key = 0;
    };
    digits->OnChange = Count("Digits");
    digits->SetHint("Only digits");
    digits->SetShowHint(true);
    check = new TCheckBox(&form, "Check", group);
    check->SetBounds(10, 50, 100, 17);
    check->SetCaption("Check");
    check->OnClick = Count("Check");
    radioA = new TRadioButton(&form, "RadioA", group);
    radioA->SetBounds(10, 74, 80, 17);
    radioA->SetCaption("A");
    radioA->OnClick = Count("RadioA");
    radioB = new TRadioButton(&form, "RadioB", group);
    radioB->SetBounds(100, 74, 80, 17);
    radioB->SetCaption("B");
    radioB->OnClick = Count("RadioB");
    bar = new TScrollBar(&form, "Bar", group);
    bar->SetBounds(10, 98, 160, 17);
    bar->SetRange(0, 7);
    bar->OnChange = Count("Bar");
    combo = new TComboBox(&form, "Combo", group);
    combo->SetBounds(10, 122, 160, 21);
    combo->SetItems({"zero", "one", "two"});
    combo->OnChange = Count("Combo");
    button = new TButton(&form, "Button", group);
    button->SetBounds(200, 20, 80, 25);
    button->SetCaption("Press");
    button->OnClick = Count("Button");
    label = new TLabel(&form, "Label", group);
    label->SetBounds(200, 60, 50, 17);
    // The bounds above leave 17 pixels of height, so this two-line caption checks that the label
    // grows beyond what it was given.
    label->SetCaption("line one\nline two");
    image = new TImage(&form, "Image1", group);
    image->SetBounds(200, 110, 120, 48);
    image->SetPictureName("Image1");
    image->OnClick = Count("Image1");
    rich = new TRichEdit(&form, "Rich", second);
    rich->SetBounds(4, 4, 300, 100);
    rich->SetReadOnly(true);
    start = new TSpeedButton(&form, "Start", &form);
    start->SetBounds(8, 264, 120, 30);
    start->SetCaption("Start");
    // The group index together with AllowAllUp makes this a button that stays down and that a
    // second click releases. The plain TButton above is the contrast: its widget must not be
    // checkable.
    start->SetGroupIndex(1);
    start->SetAllowAllUp(true);
    start->OnClick = Count("Start");
    auto* panel = new TPanel(&form, "StatusPanel", &form);
    panel->SetBounds(140, 268, 252, 24);
    status = new TEdit(&form, "Status", panel);
    // No bounds are set for this edit. Its size comes from the panel alone, which is why the test
    // expects 252 by 24 at the origin.
    status->SetAlign(TAlign::alClient);
    status->SetReadOnly(true);
    menu = new TMainMenu(&form, "Menu");
    file = new TMenuItem(&form, "File", menu);
    file->SetCaption("File");
    load = new TMenuItem(&form, "Load", file);
    load->SetCaption("Load");
    load->SetShortCut("Ctrl+K");
    load->OnClick = Count("Load");
    language = new TMenuItem(&form, "Language", menu);
    language->SetCaption("Language");
    german = new TMenuItem(&form, "German", language);
    german->SetCaption("Deutsch");
    german->SetRadioItem(true);
    german->SetGroupIndex(1);
    german->SetChecked(true);
    // The handler checks its own item, and unchecking the other one is left to the shared group
    // index. It also changes the form's caption, so a test can see that a menu handler reaches the
    // window title.
    german->OnClick = [this](TComponent*) { german->SetChecked(true); form.SetCaption("Kleines Formular"); };
    english = new TMenuItem(&form, "English", language);
    english->SetCaption("English");
    english->SetRadioItem(true);
    english->SetGroupIndex(1);
    english->OnClick = [this](TComponent*) { english->SetChecked(true); form.SetCaption("Small form"); };
    timer = new TTimer(&form, "Timer");
    // Starts disabled so that no tick disturbs the counters; only the timer test enables it.
    timer->SetEnabled(false);
    timer->SetInterval(20);
    timer->OnTimer = Count("Timer");
  }
};

// GoogleTest builds a new fixture object for each test, so the form's state and the counters start
// afresh and no test depends on another.
class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed.
    TestApplication();
    view = std::make_unique<TQtView>(model.form);
    view->show();
    // Runs the events that show() queued, so geometry and visibility have settled before a test
    // reads them.
    ProcessEvents();
  }
  void TearDown() override {
    // The view goes first, while the form it works on still exists; the events left over then run
    // with the model still alive.
    view.reset();
    ProcessEvents();
  }
  template <class W>
  W* Widget(const std::string& name) {
    // Gives null when the widget is not a W, so W has to fit the class listed for that name in the
    // first test.
    return qobject_cast<W*>(view->WidgetOf(name));
  }

  // Declared before view and therefore destroyed after it.
  SmallForm model;
  std::unique_ptr<TQtView> view;
};

TEST_F(ViewTest, BuildsOneWidgetOfTheRightClassPerComponent) {
  struct Case {
    const char* name;
    const char* qtClass;
  };
  const Case cases[] = {
      {"Pages", "QTabWidget"},   {"Group", "QGroupBox"},     {"Digits", "QLineEdit"},
      {"Check", "QCheckBox"},    {"RadioA", "QRadioButton"}, {"Bar", "QScrollBar"},
      {"Combo", "QComboBox"},    {"Button", "QPushButton"},  {"Start", "QPushButton"},
      {"Label", "QLabel"},       {"Rich", "QPlainTextEdit"}, {"Image1", "QLabel"},
      {"StatusPanel", "QFrame"}, {"Status", "QLineEdit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = view->WidgetOf(c.name);
    // A fatal check, because the next lines dereference the widget.
    ASSERT_NE(widget, nullptr);
    // className() names the most derived class that carries Q_OBJECT. A subclass declared without
    // that macro passes under its Qt base's name; one with it would fail here.
    EXPECT_STREQ(widget->metaObject()->className(), c.qtClass);
    EXPECT_EQ(widget->objectName().toStdString(), c.name);
  }
  EXPECT_EQ(view->ClientArea()->size(), QSize(400, 300));
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Small form"));
  // Geometry is relative to the parent widget, so the numbers given to SetBounds come back
  // unchanged only if the edit sits directly in the group box, as the next check confirms.
  EXPECT_EQ(view->WidgetOf("Digits")->geometry(), QRect(10, 20, 100, 21));
  EXPECT_EQ(view->WidgetOf("Digits")->parentWidget(), view->WidgetOf("Group"));
  // A docked control fills its parent.
  EXPECT_EQ(view->WidgetOf("Status")->geometry(), QRect(0, 0, 252, 24));
  EXPECT_TRUE(Widget<QPushButton>("Start")->isCheckable());
  EXPECT_FALSE(Widget<QPushButton>("Button")->isCheckable());
  EXPECT_EQ(view->WidgetOf("Digits")->toolTip(), QStringLiteral("Only digits"));
  EXPECT_FALSE(Widget<QLabel>("Image1")->pixmap().isNull());
  // A two-line caption shows two lines, and the label grows to show them.
  EXPECT_EQ(Widget<QLabel>("Label")->text(), QStringLiteral("line one\nline two"));
  EXPECT_GE(view->WidgetOf("Label")->height(), 2 * QFontMetrics(view->WidgetOf("Label")->font()).height());
}

TEST_F(ViewTest, HiddenTabIsHiddenNotDisabled) {
  auto* tabs = Widget<QTabWidget>("Pages");
  // The hidden page is counted too, so the tab indexes keep to the order in which the pages were
  // created.
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_TRUE(tabs->isTabVisible(0));
  EXPECT_TRUE(tabs->isTabVisible(1));
  EXPECT_FALSE(tabs->isTabVisible(2));
  EXPECT_TRUE(tabs->isTabEnabled(2));
  model.hiddenPage->SetTabVisible(true);
  model.first->SetTabVisible(false);
  // Changes made on the components reach the widgets through Refresh, so it has to come before the
  // checks.
  view->Refresh();
  EXPECT_TRUE(tabs->isTabVisible(2));
  EXPECT_FALSE(tabs->isTabVisible(0));
}

TEST_F(ViewTest, ClickOnCheckBoxTogglesTheComponentAndRunsItsHandler) {
  auto* box = Widget<QCheckBox>("Check");
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(model.check->Checked());
  EXPECT_EQ(model.calls["Check"], 1);
  // The widget is compared with the component after each click, so the two cannot drift apart
  // unnoticed, for example by both of them toggling.
  EXPECT_TRUE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(model.check->Checked());
  EXPECT_EQ(model.calls["Check"], 2);
  EXPECT_FALSE(box->isChecked());
}

TEST_F(ViewTest, ClickOnUnusableCheckBoxChangesNothing) {
  // The widget of a disabled group is disabled too; even an event that reached it
  // would find the component refusing.
  model.group->SetEnabled(false);
  view->Refresh();
  auto* box = Widget<QCheckBox>("Check");
  EXPECT_FALSE(box->isEnabled());
  // Emitting the signal directly gets past Qt's own refusal of clicks on a disabled widget, so it
  // is the component's check that is tested.
  emit box->clicked(true);
  EXPECT_FALSE(model.check->Checked());
  EXPECT_EQ(model.calls["Check"], 0);
  EXPECT_FALSE(box->isChecked());
}

TEST_F(ViewTest, TypingGoesThroughTheKeyFilter) {
  auto* line = Widget<QLineEdit>("Digits");
  line->setFocus();
  struct Step {
    const char* keys;
    const char* expected;
  };
  const Step steps[] = {
      {"a", ""},        // refused by the filter: nothing changes
      {"12", "12"},     // digits are taken
      {"x", "12"},      // a letter between changes nothing
      {"3456", "1234"}, // the length limit bounds typing
  };
  // The steps build on one another in the same edit: each expected text includes what the earlier
  // steps left, so their order matters.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    QTest::keyClicks(line, QString::fromLatin1(step.keys));
    EXPECT_EQ(model.digits->Text(), step.expected);
    EXPECT_EQ(line->text().toStdString(), step.expected);
  }
  // One change for each accepted digit, 1, 2, 3 and 4. The refused letters and the digits beyond
  // the limit must not run OnChange.
  EXPECT_EQ(model.calls["Digits"], 4);
  // Backspace deletes before the caret; the caret stays where the typing was.
  line->setCursorPosition(2);
  // With the caret at 2 in "1234", Backspace removes the 2, leaving "134" and the caret at 1.
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(model.digits->Text(), "134");
  EXPECT_EQ(line->cursorPosition(), 1);
  // Goes in at caret 1, between 1 and 3. This also shows that the caret was not moved to the end
  // when the text was written back.
  QTest::keyClick(line, '9');
  EXPECT_EQ(model.digits->Text(), "1934");
  // Over a selection a refused letter keeps the selected text.
  line->selectAll();
  QTest::keyClick(line, 'q');
  EXPECT_EQ(model.digits->Text(), "1934");
  // An accepted digit replaces the selection.
  line->setSelection(1, 2);
  // The selection starts at 1 and is 2 long, so "93" in "1934" gives way to the 5: "154".
  QTest::keyClick(line, '5');
  EXPECT_EQ(model.digits->Text(), "154");
  EXPECT_EQ(line->text().toStdString(), "154");
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Delete);
  EXPECT_EQ(model.digits->Text(), "");
}

TEST_F(ViewTest, ReadOnlyEditTakesNoTyping) {
  auto* line = Widget<QLineEdit>("Status");
  EXPECT_TRUE(line->isReadOnly());
  // Digits are used because no key filter is set on this edit; only its read-only state can refuse
  // them.
  QTest::keyClicks(line, QStringLiteral("12"));
  EXPECT_EQ(model.status->Text(), "");
}

TEST_F(ViewTest, RadioButtonsFollowTheComponentGroup) {
  QTest::mouseClick(Widget<QRadioButton>("RadioB"), Qt::LeftButton);
  EXPECT_TRUE(model.radioB->Checked());
  EXPECT_EQ(model.calls["RadioB"], 1);
  QTest::mouseClick(Widget<QRadioButton>("RadioA"), Qt::LeftButton);
  EXPECT_TRUE(model.radioA->Checked());
  EXPECT_FALSE(model.radioB->Checked());
  // The component's group did the unchecking, and the other widget has to show it without an
  // explicit Refresh.
  EXPECT_FALSE(Widget<QRadioButton>("RadioB")->isChecked());
  // Clicking the checked one changes nothing and runs nothing.
  QTest::mouseClick(Widget<QRadioButton>("RadioA"), Qt::LeftButton);
  EXPECT_TRUE(Widget<QRadioButton>("RadioA")->isChecked());
  // Still 1, from the click that first selected A; the repeated click adds nothing.
  EXPECT_EQ(model.calls["RadioA"], 1);
  // A program may uncheck all; the widgets show a group with none checked.
  model.radioA->SetChecked(false);
  // Qt does not let the checked button of an exclusive group be unchecked by setChecked(false), so
  // showing none checked takes more from the view than copying the flag.
  view->Refresh();
  EXPECT_FALSE(Widget<QRadioButton>("RadioA")->isChecked());
  EXPECT_FALSE(Widget<QRadioButton>("RadioB")->isChecked());
}

TEST_F(ViewTest, MovingTheBarAndChoosingAnEntryRunTheirHandlers) {
  auto* bar = Widget<QScrollBar>("Bar");
  EXPECT_EQ(bar->maximum(), 7);
  // triggerAction moves the bar as a user's step would, one single step from 0 to 1.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(model.bar->Position(), 1);
  EXPECT_EQ(model.calls["Bar"], 1);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(model.bar->Position(), 7);

  auto* combo = Widget<QComboBox>("Combo");
  ASSERT_EQ(combo->count(), 3);
  // Filling the list selects nothing, so the later change to 2 can only come from the choice
  // below.
  EXPECT_EQ(combo->currentIndex(), -1);
  // QComboBox sends activated for a user's choice, not for a change made by code. Emitting it does
  // not move the box's own index, so the last check shows that the view took the index from the
  // component.
  emit combo->activated(2);
  EXPECT_EQ(model.combo->ItemIndex(), 2);
  EXPECT_EQ(model.calls["Combo"], 1);
  EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(ViewTest, RefreshShowsProgramChangesWithoutRunningHandlers) {
  model.digits->SetText("77");
  model.check->SetChecked(true);
  model.bar->SetPosition(5);
  model.combo->SetItems({"a", "b"});
  model.combo->SetItemIndex(1);
  model.rich->Append("first line\n");
  model.status->SetColor(clLime);
  model.label->SetCaption("renamed");
  model.group->SetVisible(false);
  // Taken after the setters, so a handler run by one of them does not count; only calls made
  // during Refresh would show up as a difference.
  const std::map<std::string, int> before = model.calls;
  view->Refresh();
  EXPECT_EQ(model.calls, before);  // the widgets' own signals were blocked
  // This edit and several of the widgets below lie in the group that was just hidden, and Rich is
  // on a page that is not in front. Refresh must update them all the same.
  EXPECT_EQ(Widget<QLineEdit>("Digits")->text(), QStringLiteral("77"));
  EXPECT_TRUE(Widget<QCheckBox>("Check")->isChecked());
  EXPECT_EQ(Widget<QScrollBar>("Bar")->value(), 5);
  EXPECT_EQ(Widget<QComboBox>("Combo")->count(), 2);
  EXPECT_EQ(Widget<QComboBox>("Combo")->currentText(), QStringLiteral("b"));
  EXPECT_EQ(Widget<QPlainTextEdit>("Rich")->toPlainText(), QStringLiteral("first line\n"));
  // Base is the palette role a line edit paints its background with.
  EXPECT_EQ(view->WidgetOf("Status")->palette().color(QPalette::Base), QColor(0, 255, 0));
  EXPECT_EQ(Widget<QLabel>("Label")->text(), QStringLiteral("renamed"));
  // isHidden() asks about this widget's own state, while isVisible() would also be false because
  // of a hidden ancestor.
  EXPECT_TRUE(view->WidgetOf("Group")->isHidden());
}

TEST_F(ViewTest, SpeedButtonTogglesDown) {
  auto* start = Widget<QPushButton>("Start");
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_TRUE(model.start->Down());
  EXPECT_TRUE(start->isChecked());
  EXPECT_EQ(model.calls["Start"], 1);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_FALSE(model.start->Down());
  EXPECT_FALSE(start->isChecked());
}

TEST_F(ViewTest, ImageClickReachesTheComponent) {
  // The image is drawn by a QLabel, which has no clicked signal, so the view has to turn the mouse
  // event itself into the component's OnClick.
  QTest::mouseClick(view->WidgetOf("Image1"), Qt::LeftButton);
  EXPECT_EQ(model.calls["Image1"], 1);
}

TEST_F(ViewTest, TabClickSelectsThePage) {
  auto* tabs = Widget<QTabWidget>("Pages");
  tabs->setCurrentIndex(1);  // what a click on the tab does
  EXPECT_EQ(model.pages->ActivePage(), model.second);
  // A change the component refuses (the page control is disabled) does not stay.
  model.pages->SetEnabled(false);
  view->Refresh();
  // The tab widget switches to page 0 by itself first. The view then has to put it back to the
  // page the component still holds.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(model.pages->ActivePage(), model.second);
  EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(ViewTest, MenuItemsRunTheirHandlersAndFollowTheRadioGroup) {
  QAction* load = view->ActionOf("Load");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
  load->trigger();
  EXPECT_EQ(model.calls["Load"], 1);
  // The short-cut works while an edit has the focus (the edit does not take Ctrl+K).
  view->activateWindow();
  Widget<QLineEdit>("Digits")->setFocus();
  QTest::keyClicks(Widget<QLineEdit>("Digits"), QStringLiteral("12"));
  QTest::keyClick(Widget<QLineEdit>("Digits"), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(model.digits->Text(), "12");

  QAction* german = view->ActionOf("German");
  QAction* english = view->ActionOf("English");
  ASSERT_TRUE(german && english);
  EXPECT_TRUE(german->isChecked());
  // The component's group index must appear as an exclusive QActionGroup, so that Qt draws and
  // treats the entries as alternatives.
  EXPECT_TRUE(german->actionGroup() && german->actionGroup()->isExclusive());
  english->trigger();
  EXPECT_TRUE(model.english->Checked());
  EXPECT_FALSE(model.german->Checked());
  EXPECT_TRUE(english->isChecked());
  EXPECT_FALSE(german->isChecked());
  german->trigger();
  // No Refresh comes before this check: the new caption must reach the title as part of handling
  // the trigger.
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Kleines Formular"));
  EXPECT_EQ(view->MenuOf("File")->title(), QStringLiteral("File"));
  model.file->SetCaption("Datei");
  model.load->SetEnabled(false);
  view->Refresh();
  EXPECT_EQ(view->MenuOf("File")->title(), QStringLiteral("Datei"));
  // The QAction fetched at the start is used again, so Refresh has to update the existing actions
  // rather than build new ones.
  EXPECT_FALSE(load->isEnabled());
}

TEST_F(ViewTest, TimerFollowsTheComponentAndTicksIt) {
  QTimer* timer = view->TimerOf("Timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  model.timer->SetEnabled(true);
  // Enabling the component alone does not start the QTimer; Refresh carries over both the state
  // and the interval.
  view->Refresh();
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 20);
  // Generous: only that ticks arrive, not how fast.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.calls["Timer"] >= 2; }, 10000));
  model.timer->SetEnabled(false);
  view->Refresh();
  EXPECT_FALSE(timer->isActive());
}

TEST_F(ViewTest, ClosedFormClosesTheWindow) {
  int closes = 0;
  model.form.OnClose = [&](TComponent*) { ++closes; };
  // close() returns true only if the close event was accepted, so this shows that the form agreed;
  // the handler must run exactly once.
  EXPECT_TRUE(view->close());
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(model.form.Closed());
  EXPECT_FALSE(view->isVisible());
}

TEST_F(ViewTest, FormRefusingToCloseKeepsTheWindow) {
  // The answer goes back through the reference. With false, the window has to ignore the close
  // event, which makes close() return false and leaves the form open.
  model.form.OnCloseQuery = [](TComponent*, bool& canClose) { canClose = false; };
  EXPECT_FALSE(view->close());
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(model.form.Closed());
}

}  // namespace
