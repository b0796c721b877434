// The programmer's main window in Qt: built from the form description, the layouts as
// tabs, clicks and typing reaching the window model, the language switch, and a
// screenshot of every page for review.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_language.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"
#include "app/form_main.h"

namespace {

const std::vector<std::string> kStartTabs = {"TabSheetPC_COM", "TabSheetVyx"};
const std::vector<std::string> kStandardTabs = {
    "TabSheetPC_COM", "TabSheetSubscription", "TabSheetConfiguration_1", "TabSheetMORVAN",
    "TabSheetTAG",    "TabSheetReset",        "TabSheetManual"};

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    dialogs.SetNativeFileDialogs(false);
    dialogs.UrlOpener = [this](const QUrl& url) {
      openedUrls.push_back(url);
      return true;
    };
    Start({});
  }
  /// A new window, started with these command-line words (as "kavo-programmer RU").
  void Start(const std::vector<std::string>& arguments) {
    dialogs.SetParentWidget(nullptr);
    view.reset();
    form.reset();
    TFormMain::TStartContext start;
    start.dialogs = &dialogs;
    start.arguments = arguments;
    start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    form = std::make_unique<TFormMain>(nullptr, start);
    view = std::make_unique<TQtView>(*form, start.dataFolders);
    dialogs.SetParentWidget(view.get());
    view->ShowCentred();
    ProcessEvents();
  }
  void TearDown() override {
    dialogs.SetParentWidget(nullptr);
    view.reset();
    form.reset();
    ProcessEvents();
  }

  QTabWidget* Tabs() const { return qobject_cast<QTabWidget*>(view->WidgetOf("PageControlMain")); }
  int TabIndex(const std::string& page) const { return Tabs()->indexOf(view->WidgetOf(page)); }
  std::set<std::string> VisibleTabs() const {
    std::set<std::string> names;
    for (int i = 0; i < Tabs()->count(); ++i) {
      if (Tabs()->isTabVisible(i)) names.insert(Tabs()->widget(i)->objectName().toStdString());
    }
    return names;
  }
  void ClickEasy() {
    QTest::mouseClick(view->WidgetOf("CheckBoxEasy"), Qt::LeftButton);
    ProcessEvents();
  }
  void SwitchLanguage(const std::string& item) {
    QAction* action = view->ActionOf(item);
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
    ProcessEvents();
  }

  TQtDialogs dialogs;
  std::vector<QUrl> openedUrls;
  std::unique_ptr<TFormMain> form;
  std::unique_ptr<TQtView> view;
};

TEST_F(MainWindowTest, WindowBuildsFromTheFormDescription) {
  EXPECT_EQ(view->ClientArea()->size(), QSize(685, 529));
  ASSERT_NE(Tabs(), nullptr);
  EXPECT_EQ(Tabs()->geometry(), QRect(8, 56, 669, 425));
  EXPECT_EQ(Tabs()->count(), 10);
  int controls = 0;
  for (TComponent* component : form->ComponentList()) {
    if (!component->IsControl()) continue;
    SCOPED_TRACE(component->Name());
    QWidget* widget = view->WidgetOf(component);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName().toStdString(), component->Name());
    ++controls;
  }
  EXPECT_GT(controls, 200);
  EXPECT_FALSE(form->Caption().empty());
  EXPECT_EQ(view->windowTitle().toStdString(), form->Caption());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->ClientArea()->palette().color(QPalette::Window), QColor(Qt::white));
  auto* start = qobject_cast<QPushButton*>(view->WidgetOf("SpeedButtonStart"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isCheckable());
  EXPECT_FALSE(start->isEnabled());
  // The tick runs at the model's interval exactly while the model's timer is on.
  QTimer* tick = view->TimerOf("TimerTick");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->interval(), 100);
  EXPECT_EQ(tick->isActive(), form->TimerTick->Enabled());
  form->TimerTick->SetEnabled(!form->TimerTick->Enabled());
  view->Refresh();
  EXPECT_EQ(tick->isActive(), form->TimerTick->Enabled());
}

TEST_F(MainWindowTest, HintsAreTooltipsAndStatusLineColoursFollowTheModel) {
  int hinted = 0;
  for (TComponent* component : form->ComponentList()) {
    if (!component->IsControl() || component->Kind() == TComponentKind::TabSheet) continue;
    auto* control = static_cast<TControl*>(component);
    SCOPED_TRACE(control->Name());
    // The status line's tooltip is its whole text, which may be longer than it shows.
    const std::string expected = control == form->EditStatusBar ? form->EditStatusBar->Text()
                                 : control->ShowHint()           ? control->Hint()
                                                                 : std::string();
    EXPECT_EQ(view->WidgetOf(control)->toolTip().toStdString(), expected);
    if (!expected.empty() && control != form->EditStatusBar) ++hinted;
  }
  EXPECT_GT(hinted, 10);  // the language file gives many hints

  struct Case {
    TColor color;
    QColor shown;
  };
  const Case cases[] = {{clYellow, QColor(255, 255, 0)},
                        {clLime, QColor(0, 255, 0)},
                        {clRed, QColor(255, 0, 0)},
                        {clWhite, QColor(255, 255, 255)},
                        {clBtnFace, QApplication::palette().color(QPalette::Button)}};
  auto* status = qobject_cast<QLabel*>(view->WidgetOf("EditStatusBar"));
  ASSERT_NE(status, nullptr);
  for (const Case& c : cases) {
    form->Shell().ShowStatus("status " + std::to_string(c.color), c.color);
    view->Refresh();
    EXPECT_EQ(status->palette().color(QPalette::Window), c.shown) << c.color;
    EXPECT_EQ(status->text().toStdString(), "status " + std::to_string(c.color));
    EXPECT_EQ(status->toolTip().toStdString(), "status " + std::to_string(c.color));
  }
  EXPECT_EQ(status->font().pixelSize(), 13);  // 10 points
  EXPECT_FALSE(status->textInteractionFlags() & Qt::TextEditable);
}

TEST_F(MainWindowTest, MenuHasTheShortcutsAndTheLanguageRadioGroup) {
  struct Case {
    const char* item;
    const char* shortcut;
  };
  const Case cases[] = {{"TemplateLaden", "Ctrl+T"},
                        {"KonfigLaden", "Ctrl+K"},
                        {"Speichernunter", "Ctrl+S"},
                        {"Beenden", "Ctrl+B"},
                        {"Anleitung", "F1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    QAction* action = view->ActionOf(c.item);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    EXPECT_EQ(action->text().toStdString(),
              static_cast<TMenuItem*>(form->FindComponent(c.item))->Caption());
  }
  const char* languages[] = {"Deutsch1", "Englisch1", "Russisch1", "Spanisch1", "Franzsisch1",
                             "Italienisch1"};
  QActionGroup* group = nullptr;
  for (const char* name : languages) {
    SCOPED_TRACE(name);
    QAction* action = view->ActionOf(name);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action->actionGroup(), nullptr);
    if (!group) group = action->actionGroup();
    EXPECT_EQ(action->actionGroup(), group);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(action->isChecked(), std::string(name) == "Deutsch1");
  }
  EXPECT_TRUE(group->isExclusive());
  EXPECT_EQ(view->MenuOf("Datei")->title().toStdString(), form->Datei->Caption());
}

TEST_F(MainWindowTest, StartShowsOnlyThePortAndVyxTabs) {
  const std::set<std::string> expected(kStartTabs.begin(), kStartTabs.end());
  EXPECT_EQ(VisibleTabs(), expected);
  // Hidden tabs are hidden, not greyed out.
  for (int i = 0; i < Tabs()->count(); ++i) EXPECT_TRUE(Tabs()->isTabEnabled(i)) << i;
  EXPECT_EQ(Tabs()->currentWidget(), view->WidgetOf("TabSheetPC_COM"));
  EXPECT_FALSE(qobject_cast<QCheckBox*>(view->WidgetOf("CheckBoxEasy"))->isChecked());
}

TEST_F(MainWindowTest, EasyShowsTheSevenStandardTabsAndBack) {
  ClickEasy();
  EXPECT_FALSE(form->State().VyxLayout);
  const std::set<std::string> standard(kStandardTabs.begin(), kStandardTabs.end());
  EXPECT_EQ(VisibleTabs(), standard);
  EXPECT_EQ(Tabs()->currentWidget(), view->WidgetOf("TabSheetConfiguration_1"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(view->WidgetOf("EditParkLen"))->text(), QStringLiteral("31"));
  EXPECT_TRUE(qobject_cast<QCheckBox*>(view->WidgetOf("CheckBoxEasy"))->isChecked());

  ClickEasy();
  EXPECT_TRUE(form->State().VyxLayout);
  const std::set<std::string> start(kStartTabs.begin(), kStartTabs.end());
  EXPECT_EQ(VisibleTabs(), start);
  EXPECT_EQ(Tabs()->currentWidget(), view->WidgetOf("TabSheetVyx"));
}

TEST_F(MainWindowTest, CheckBoxClickChangesTheModelAndRunsItsHandler) {
  ClickEasy();  // the standard layout shows TabSheetConfiguration_1
  int runs = 0;
  const TNotifyEvent original = form->CheckBoxGroupRing->OnClick;
  form->CheckBoxGroupRing->OnClick = [&](TComponent* sender) {
    ++runs;
    if (original) original(sender);
  };
  auto* box = qobject_cast<QCheckBox*>(view->WidgetOf("CheckBoxGroupRing"));
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(form->CheckBoxGroupRing->Checked());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(form->CheckBoxGroupRing->Checked());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(box->isChecked());
}

TEST_F(MainWindowTest, LetterTypedIntoDigitsOnlyEditChangesNothing) {
  ClickEasy();
  ASSERT_TRUE(form->EditPin->NumbersOnly());
  auto* pin = qobject_cast<QLineEdit*>(view->WidgetOf("EditPin"));
  ASSERT_NE(pin, nullptr);
  pin->setFocus();
  QTest::keyClick(pin, 'a');
  EXPECT_EQ(form->EditPin->Text(), "");
  EXPECT_EQ(pin->text(), QString());
  QTest::keyClicks(pin, QStringLiteral("12"));
  EXPECT_EQ(form->EditPin->Text(), "12");
  QTest::keyClick(pin, 'b');
  EXPECT_EQ(form->EditPin->Text(), "12");
  EXPECT_EQ(pin->text(), QStringLiteral("12"));
}

// The key filters through the window: digits only for the access code and the PIN,
// digits with "*" and "#" for the SARI.
TEST_F(MainWindowTest, KeyFiltersLetOnlyTheirCharactersThrough) {
  ClickEasy();
  const struct {
    const char* edit;
    const char* page;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"EditAc", "TabSheetSubscription", "1a2*#3", "123"},
      {"EditSari", "TabSheetSubscription", "1a2*#3", "12*#3"},
      {"EditPin", "TabSheetConfiguration_1", "1a2*#3", "123"},
  };
  for (const auto& c : cases) {
    Tabs()->setCurrentIndex(TabIndex(c.page));
    ProcessEvents();
    auto* line = qobject_cast<QLineEdit*>(view->WidgetOf(c.edit));
    ASSERT_NE(line, nullptr) << c.edit;
    line->setFocus();
    QTest::keyClicks(line, QString::fromLatin1(c.typed));
    auto* edit = static_cast<TEdit*>(form->FindComponent(c.edit));
    EXPECT_EQ(edit->Text(), c.kept) << c.edit;
    EXPECT_EQ(line->text().toStdString(), c.kept) << c.edit;
  }
}

// A scroll bar and its edit follow each other, through the window.
TEST_F(MainWindowTest, AScrollBarAndItsEditFollowEachOther) {
  ClickEasy();
  // The audio groups show once a handset's feature pack is read (and with LOGFILE).
  form->GroupBoxAudio->SetVisible(true);
  form->GroupBoxAudioSpecial->SetVisible(true);
  Tabs()->setCurrentIndex(TabIndex("TabSheetConfiguration_1"));
  view->Refresh();
  ProcessEvents();
  auto* bar = qobject_cast<QScrollBar*>(view->WidgetOf("ScrollBarMic"));
  auto* edit = qobject_cast<QLineEdit*>(view->WidgetOf("EditMic"));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(edit, nullptr);
  bar->setValue(5);  // as a drag of the technician does
  ProcessEvents();
  EXPECT_EQ(form->ScrollBarMic->Position(), 5);
  EXPECT_EQ(edit->text().trimmed(), QStringLiteral("10"));
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("6"));  // the gain in steps of 2: position 3
  ProcessEvents();
  EXPECT_EQ(form->EditMic->Text(), "6");
  EXPECT_EQ(form->ScrollBarMic->Position(), 3);
  EXPECT_EQ(bar->value(), 3);
}

// The busy timer through the window: the bar's arrow moves it by its step of 5 and
// marks the write, a drag that ends where the value was marks nothing, and what is
// typed into the edit stays as typed until Enter (or leaving the edit) clamps it and
// moves the bar. A screenshot after the arrow click is saved for review.
TEST_F(MainWindowTest, BusyTimerArrowStepsAndTypingWaitsForTheEnd) {
  ClickEasy();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  // The group shows once the dialogue knows the handset; a read fills the timer.
  form->GroupBoxBusyHandling->SetVisible(true);
  form->GroupBoxShocksMorvan->SetVisible(true);
  form->TabSheetMORVAN->SetEnabled(true);
  form->EditBusyTimer->SetText("640");
  form->ButtonBusyNo_W->SetEnabled(false);
  Tabs()->setCurrentIndex(TabIndex("TabSheetMORVAN"));
  view->Refresh();
  ProcessEvents();
  auto* bar = qobject_cast<QScrollBar*>(view->WidgetOf("ScrollBarBusyTimer"));
  auto* edit = qobject_cast<QLineEdit*>(view->WidgetOf("EditBusyTimer"));
  auto* write = qobject_cast<QPushButton*>(view->WidgetOf("ButtonBusyNo_W"));
  ASSERT_TRUE(bar && edit && write);
  ASSERT_TRUE(bar->isVisible() && bar->isEnabled());
  EXPECT_EQ(bar->singleStep(), 5);
  ASSERT_EQ(bar->value(), 640);
  EXPECT_FALSE(write->isEnabled());

  // The arrow at the right end of the bar.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
  ProcessEvents();
  EXPECT_EQ(form->ScrollBarBusyTimer->Position(), 645);
  EXPECT_EQ(bar->value(), 645);
  EXPECT_EQ(edit->text(), QStringLiteral("645"));
  EXPECT_TRUE(write->isEnabled());
  const QString folder = QString::fromStdString(ScreenshotFolder());
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(view->grab().save(folder + "/busy_timer_arrow.png"));

  // A drag off the steps comes back to the nearest one; back where it was, no mark.
  form->ButtonBusyNo_W->SetEnabled(false);
  view->Refresh();
  bar->setValue(647);
  ProcessEvents();
  EXPECT_EQ(form->ScrollBarBusyTimer->Position(), 645);
  EXPECT_EQ(bar->value(), 645);
  EXPECT_FALSE(write->isEnabled());

  // Typing: "100" stays "100" key by key; Enter clamps and moves the bar.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("100"));
  ProcessEvents();
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  EXPECT_EQ(form->EditBusyTimer->Text(), "100");
  EXPECT_EQ(bar->value(), 645) << "the bar waits for the end of the typing";
  QTest::keyClick(edit, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(form->ScrollBarBusyTimer->Position(), 100);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));

  // The horizontal-position time: "40" stays, and leaving the edit moves the bar.
  form->CheckBoxHorizontal->SetChecked(true);  // the time editors become usable at 20
  view->Refresh();
  ProcessEvents();
  auto* horizontal = qobject_cast<QLineEdit*>(view->WidgetOf("EditHorizontalSec"));
  auto* horizontalBar = qobject_cast<QScrollBar*>(view->WidgetOf("ScrollBarHorizontalSec"));
  ASSERT_TRUE(horizontal && horizontalBar && horizontal->isEnabled());
  horizontal->setFocus();
  ProcessEvents();
  ASSERT_TRUE(horizontal->hasFocus());
  horizontal->selectAll();
  QTest::keyClicks(horizontal, QStringLiteral("40"));
  ProcessEvents();
  EXPECT_EQ(horizontal->text(), QStringLiteral("40"));
  EXPECT_EQ(form->ScrollBarHorizontalSec->Position(), 20);
  QTest::mouseClick(edit, Qt::LeftButton);  // the focus goes to the busy timer
  ProcessEvents();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(form->ScrollBarHorizontalSec->Position(), 40);
  EXPECT_EQ(horizontalBar->value(), 40);
  EXPECT_EQ(horizontal->text(), QStringLiteral("40"));
  EXPECT_EQ(form->ScrollBarBusyTimer->Position(), 100) << "entering an edit changes nothing";
}

TEST_F(MainWindowTest, LanguageSwitchChangesTheCaptions) {
  struct Shown {
    QString title, datei, sprache, portTab, refresh;
  };
  auto shown = [&] {
    return Shown{view->windowTitle(), view->MenuOf("Datei")->title(), view->MenuOf("Sprache")->title(),
                 Tabs()->tabText(TabIndex("TabSheetPC_COM")),
                 qobject_cast<QPushButton*>(view->WidgetOf("ButtonCOMRefresh"))->text()};
  };
  const Shown german = shown();
  SwitchLanguage("Englisch1");
  EXPECT_EQ(form->State().LanguageCode, "EN");
  EXPECT_TRUE(view->ActionOf("Englisch1")->isChecked());
  EXPECT_FALSE(view->ActionOf("Deutsch1")->isChecked());
  const Shown english = shown();
  EXPECT_NE(english.datei, german.datei);
  EXPECT_NE(english.sprache, german.sprache);
  EXPECT_NE(english.portTab, german.portTab);
  EXPECT_NE(english.refresh, german.refresh);
  // Every caption shown is the model's.
  EXPECT_EQ(english.datei.toStdString(), form->Datei->Caption());
  EXPECT_EQ(english.portTab.toStdString(), form->TabSheetPC_COM->Caption());
  EXPECT_EQ(english.title.toStdString(), form->Caption());
  SwitchLanguage("Deutsch1");
  const Shown back = shown();
  EXPECT_EQ(back.datei, german.datei);
  EXPECT_EQ(back.portTab, german.portTab);
  EXPECT_EQ(back.title, german.title);
}

TEST(QtLanguage, CatalogueCodesMapToQtTranslations) {
  TestApplication();
  const std::pair<const char*, const char*> cases[] = {
      {"DE", "de"}, {"EN", "en"}, {"RU", "ru"}, {"SP", "es"}, {"F", "fr"}, {"I", "it"}, {"de", "de"},
      {"XX", ""},   {"", ""}};
  for (const auto& [code, locale] : cases) EXPECT_EQ(QtLocaleForLanguage(code), locale) << code;
  // Where Qt's translations are installed, the German one is used.
  const bool shipped =
      QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
  EXPECT_EQ(FollowLanguage("DE"), shipped);
  if (shipped) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  }
  EXPECT_FALSE(FollowLanguage("EN"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// ---- Screenshots of every page ----

// The controls the dialogue shows once it knows the handset, and the service-only
// ones: shown for the review so that no page hides a layout fault.
const char* const kRevealed[] = {
    "GroupBoxAudio",        "GroupBoxAudioSpecial",  "GroupBoxBusyHandling",
    "CheckBoxConfirmation", "GroupBoxOptionsMorvan", "GroupBoxShocksMorvan",
    "CheckBoxDECTinChargeMorvan", "ButtonFeaturePack_W", "ButtonTestLoop",
    "CheckBoxLogfile",      "RichEditDebug",
};

struct LanguageItem {
  const char* code;
  const char* item;
};
const LanguageItem kLanguages[] = {{"DE", "Deutsch1"},  {"EN", "Englisch1"},   {"RU", "Russisch1"},
                                   {"SP", "Spanisch1"}, {"F", "Franzsisch1"}, {"I", "Italienisch1"}};

// Every layout finding is a failure; KAVO_LAYOUT_REVIEW=list only lists them (for
// working on the form description or the translations).
bool StrictReview() {
  const char* review = std::getenv("KAVO_LAYOUT_REVIEW");
  return !(review && std::string(review) == "list");
}

std::vector<std::string> ScreenshotLanguages() {
  // KAVO_SCREENSHOT_LANGUAGES=all (or a list such as "DE,RU") widens the review.
  const char* wanted = std::getenv("KAVO_SCREENSHOT_LANGUAGES");
  std::vector<std::string> codes;
  if (!wanted || !*wanted) return {"DE", "EN"};
  if (std::string(wanted) == "all") {
    for (const LanguageItem& language : kLanguages) codes.push_back(language.code);
    return codes;
  }
  std::stringstream list(wanted);
  for (std::string code; std::getline(list, code, ',');) {
    if (!code.empty()) codes.push_back(code);
  }
  return codes;
}

// What a reviewer would object to on a page: a caption that does not fit its box, or
// two visible controls on top of each other.
std::vector<std::string> LayoutProblems(QWidget* container, bool recurse = true) {
  std::vector<std::string> problems;
  std::vector<QWidget*> shown;
  for (QObject* child : container->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isHidden() || widget->objectName().isEmpty() || widget->isWindow()) continue;
    if (!qobject_cast<QTabWidget*>(container) && widget->objectName().startsWith(QStringLiteral("qt_"))) continue;
    shown.push_back(widget);
  }
  for (QWidget* widget : shown) {
    const std::string name = widget->objectName().toStdString();
    QString text;
    int room = widget->width();
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
      // The style's own measure of mark, gap and caption.
      if (widget->sizeHint().width() > room) {
        problems.push_back(name + " cuts its caption (" + std::to_string(widget->sizeHint().width()) +
                           " > " + std::to_string(room) + " px)");
      }
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      text = button->text();
      room -= 8;
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      text = group->title();
      room -= 16;
    }
    if (!text.isEmpty()) {
      const QFontMetrics metrics(widget->font());
      for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int need = metrics.horizontalAdvance(line);
        if (need > room) {
          problems.push_back(name + " cuts \"" + line.toStdString() + "\" (" + std::to_string(need) +
                             " > " + std::to_string(room) + " px)");
        }
      }
    }
    if (widget->geometry().right() >= container->width() + 1 ||
        widget->geometry().bottom() >= container->height() + 1) {
      problems.push_back(name + " reaches outside its parent " + container->objectName().toStdString());
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      // Labels are drawn to their text's size, so their boxes may touch a neighbour's
      // margin; only a real overlap of two boxes counts.
      const QRect overlap = shown[i]->geometry().intersected(shown[j]->geometry());
      if (overlap.width() > 1 && overlap.height() > 1) {
        problems.push_back(shown[i]->objectName().toStdString() + " overlaps " +
                           shown[j]->objectName().toStdString());
      }
    }
  }
  if (recurse) {
    for (QWidget* widget : shown) {
      if (qobject_cast<QGroupBox*>(widget)) {
        for (const std::string& problem : LayoutProblems(widget)) problems.push_back(problem);
      }
    }
  }
  return problems;
}

TEST_F(MainWindowTest, SavesAScreenshotOfEveryPage) {
  for (const std::string& code : ScreenshotLanguages()) {
    SCOPED_TRACE(code);
    const LanguageItem* language = nullptr;
    for (const LanguageItem& l : kLanguages) {
      if (code == l.code) language = &l;
    }
    ASSERT_NE(language, nullptr) << "unknown language code " << code;
    // The window as the program starts in that language (the guide shows these).
    Start({code});
    ASSERT_EQ(form->State().LanguageCode, code);
    EXPECT_TRUE(static_cast<TMenuItem*>(form->FindComponent(language->item))->Checked());

    const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + code);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto save = [&](TTabSheet* page) {
      form->PageControlMain->SetActivePage(page);
      view->Refresh();
      ProcessEvents();
      std::vector<std::string> problems = LayoutProblems(view->WidgetOf(page));
      for (const std::string& problem : LayoutProblems(view->ClientArea(), false)) problems.push_back(problem);
      for (const std::string& problem : problems) {
        if (StrictReview()) {
          ADD_FAILURE() << code << " " << page->Name() << ": " << problem;
        } else {
          std::cout << "layout review: " << code << " " << page->Name() << ": " << problem << "\n";
        }
      }
      const QImage image = view->grab().toImage();
      EXPECT_GE(image.width(), 685);
      EXPECT_GE(image.height(), 517);
      const QString path = folder + "/" + QString::fromStdString(page->Name()) + ".png";
      EXPECT_TRUE(image.save(path)) << path.toStdString();
    };

    // The Vyx layout: its own page and the port page.
    if (!form->State().VyxLayout) ClickEasy();
    save(form->TabSheetPC_COM);
    save(form->TabSheetVyx);

    // The standard layout with everything the dialogue may show.
    ClickEasy();
    ASSERT_FALSE(form->State().VyxLayout);
    for (const char* name : kRevealed) {
      auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
      ASSERT_NE(control, nullptr) << name;
      control->SetVisible(true);
    }
    // At most eight tabs show at once: the standard set with the Tramveko page, and
    // TabSheetConfiguration_2 in place of TabSheetMORVAN for the handsets that use it.
    form->TabSheetMORVAN->SetEnabled(true);
    form->TabSheetConfiguration_2->SetEnabled(true);
    form->TabSheetTramveko->SetTabVisible(true);
    for (int i = 0; i < form->PageControlMain->PageCount(); ++i) {
      TTabSheet* page = form->PageControlMain->Pages(i);
      if (page == form->TabSheetVyx || page == form->TabSheetPC_COM) continue;
      const bool second = page == form->TabSheetConfiguration_2;
      form->TabSheetConfiguration_2->SetTabVisible(second);
      form->TabSheetMORVAN->SetTabVisible(!second);
      save(page);
    }
    ClickEasy();  // back to the Vyx layout for the next language
  }
}

// ---- Dialogs ----

TEST_F(MainWindowTest, PendingChangesQuestionOffersOkAndCancel) {
  struct Case {
    QMessageBox::StandardButton press;
    bool stays;
  };
  for (const Case& c : {Case{QMessageBox::Cancel, true}, Case{QMessageBox::Ok, false}}) {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool cancelIsDefault = false;
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
      box->button(c.press)->click();
    });
    EXPECT_EQ(dialogs.AskPendingChanges("Unwritten changes"), c.stays);
    EXPECT_EQ(text, QStringLiteral("Unwritten changes"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(cancelIsDefault) << "Cancel (stay) is the default, not OK (discard)";
  }
}

// Enter and Escape in a question take its default and its escape button: in the
// pending-changes question both stay; in a reset question both cancel, and only OK
// (captioned with the reset's name) goes ahead.
TEST_F(MainWindowTest, EnterAndEscapeNeverDiscardChangesOrResetTheHandset) {
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    bool pendingStays;
    bool resetGoesAhead;
  };
  const Case cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, true, false},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, true, false},
      {"OK", [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      c.answer(box);
    });
    EXPECT_EQ(dialogs.AskPendingChanges("Unwritten changes"), c.pendingStays);

    TQuestion question;
    question.text = "Factory reset: handset 0001234";
    question.okCaption = "Factory reset";
    QString okCaption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool cancelIsDefault = false;
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      okCaption = box->button(QMessageBox::Ok)->text();
      icon = box->icon();
      cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
      c.answer(box);
    });
    EXPECT_EQ(dialogs.Confirm(question), c.resetGoesAhead);
    EXPECT_EQ(okCaption, QStringLiteral("Factory reset"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(cancelIsDefault);
  }
}

// The keep-or-take question of a handset that is back: both buttons carry their own
// words, Enter keeps the changes (OK, the default), Escape takes the handset's values.
TEST_F(MainWindowTest, TheKeepOrTakeQuestionNamesBothButtonsAndKeepsOnEnter) {
  struct Case {
    const char* name;
    Qt::Key key;
    bool keeps;
  };
  for (const Case& c : {Case{"Enter", Qt::Key_Return, true}, Case{"Escape", Qt::Key_Escape, false}}) {
    SCOPED_TRACE(c.name);
    TQuestion question;
    question.text = "The handset 003162 0123456 is back.";
    question.okCaption = "Keep changes";
    question.cancelCaption = "Handset's values";
    question.defaultButton = TQuestionButton::Ok;
    QString okCaption, cancelCaption;
    bool okIsDefault = false;
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      okCaption = box->button(QMessageBox::Ok)->text();
      cancelCaption = box->button(QMessageBox::Cancel)->text();
      okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
      QTest::keyClick(box, c.key);
    });
    EXPECT_EQ(dialogs.Confirm(question), c.keeps);
    EXPECT_EQ(okCaption, QStringLiteral("Keep changes"));
    EXPECT_EQ(cancelCaption, QStringLiteral("Handset's values"));
    EXPECT_TRUE(okIsDefault);
  }
}

TEST_F(MainWindowTest, SaveDialogHasFilterExtensionNameAndOverwriteQuestion) {
  const QString folder = QDir::tempPath() + "/kavo_gui_save_" + QString::number(QCoreApplication::applicationPid());
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString previous = QDir::currentPath();
  QDir::setCurrent(folder);
  {
    QFile existing(folder + "/existing.xml");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  }
  TSaveDialog& save = *form->SaveDialogConfig;
  save.SetFileName("config_0000000.xml");

  // First: the proposal is shown; an existing name asks before replacing, and "No"
  // keeps the dialog open; then a new name without extension gets ".xml".
  QStringList filters;
  QString suffix, proposed, question;
  bool confirms = false;
  OnNextModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    filters = files->nameFilters();
    suffix = files->defaultSuffix();
    confirms = !files->testOption(QFileDialog::DontConfirmOverwrite);
    proposed = files->selectedFiles().value(0);
    files->selectFile(folder + "/existing.xml");
    OnNextModal([&](QWidget* inner) {
      auto* box = qobject_cast<QMessageBox*>(inner);
      ASSERT_NE(box, nullptr);
      question = box->text();
      box->button(QMessageBox::No)->click();
      files->selectFile(folder + "/fresh");
      static_cast<QDialog*>(files)->accept();
    });
    static_cast<QDialog*>(files)->accept();
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(filters, QStringList{QStringLiteral("xml (*.xml)")});
  EXPECT_EQ(suffix, QStringLiteral("xml"));
  EXPECT_TRUE(confirms);
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("/config_0000000.xml"))) << proposed.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("existing.xml"))) << question.toStdString();
  EXPECT_EQ(save.FileName(), (folder + "/fresh.xml").toStdString());
  QDir::setCurrent(previous);  // the later tests work in folders of their own
  QDir(folder).removeRecursively();
}

TEST_F(MainWindowTest, OpenDialogNeedsAnExistingFileAndCancelChangesNothing) {
  TOpenDialog& open = *form->OpenDialogConfig;
  const std::string before = open.FileName();
  QString title;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  OnNextModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    title = files->windowTitle();
    mode = files->fileMode();
    files->reject();
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(title.toStdString(), open.Title());
  EXPECT_EQ(open.FileName(), before);
}

TEST_F(MainWindowTest, HelpOpensTheShippedPageAsFileUrl) {
  EXPECT_FALSE(dialogs.OpenHelp(""));
  EXPECT_TRUE(dialogs.OpenHelp("/opt/kavo/help/index.html"));
  ASSERT_EQ(openedUrls.size(), 1u);
  EXPECT_EQ(openedUrls[0], QUrl(QStringLiteral("file:///opt/kavo/help/index.html")));
  // Opening the Hilfe menu only shows its items.
  dialogs.SetHelpFilePath("/opt/kavo/help/start.html");
  view->MenuOf("Hilfe")->popup(QPoint(0, 0));
  ProcessEvents();
  view->MenuOf("Hilfe")->hide();
  EXPECT_EQ(openedUrls.size(), 1u);
  // Its first item Anleitung opens the help file (here a start page without guides
  // beside it).
  ASSERT_NE(view->ActionOf("Anleitung"), nullptr);
  ASSERT_FALSE(view->MenuOf("Hilfe")->actions().isEmpty());
  EXPECT_EQ(view->MenuOf("Hilfe")->actions().first(), view->ActionOf("Anleitung"));
  EXPECT_EQ(view->ActionOf("Anleitung")->text().toStdString(), "Anleitung");
  view->ActionOf("Anleitung")->trigger();
  ProcessEvents();
  ASSERT_EQ(openedUrls.size(), 2u);
  EXPECT_EQ(openedUrls[1], QUrl(QStringLiteral("file:///opt/kavo/help/start.html")));
}

// F1 anywhere in the window opens the guide; when the desktop cannot start a browser,
// the status line says so in the window's language and names the page.
TEST_F(MainWindowTest, F1OpensTheGuideAndTheStatusLineSaysWhenNoBrowserStarts) {
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  dialogs.SetHelpFilePath("/opt/kavo/help/start.html");
  QTest::keyClick(view->WidgetOf("ComboBoxComPort"), Qt::Key_F1);
  ProcessEvents();
  ASSERT_EQ(openedUrls.size(), 1u);
  EXPECT_EQ(openedUrls[0], QUrl(QStringLiteral("file:///opt/kavo/help/start.html")));

  dialogs.UrlOpener = [](const QUrl&) { return false; };
  SwitchLanguage("Englisch1");
  QTest::keyClick(view->WidgetOf("ComboBoxComPort"), Qt::Key_F1);
  ProcessEvents();
  view->Refresh();
  auto* status = qobject_cast<QLabel*>(view->WidgetOf("EditStatusBar"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(),
            "No web browser could be started for the user guide. Open /opt/kavo/help/start.html in a "
            "browser.");
  EXPECT_EQ(status->palette().color(QPalette::Window), QColor(255, 0, 0));
}

}  // namespace
