// What the status line of the Qt window tells the technician, in the shipped language
// file's texts: the reason a connection ended stays readable while the window connects
// again, a time-out after the goodbye does not promise another try, a firmware that is
// not served says so, waiting says what to do, and every text is in the window's
// language (also the texts the dialogue filled in before a language switch). Long
// advice fits the two lines of the status line. The dialogue runs on fake time, the
// handset model answers through the mailbox. Screenshots: <build>/screenshots/<code>/.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue/dialogue_test_support.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"
#include "ui/text_keys.h"

namespace {

const std::string kShippedFile = std::string(KAVO_SOURCE_DIR) + "/data/languages.xml";

struct Language {
  const char* code;
  const char* item;
};
const Language kLanguages[] = {{"DE", "Deutsch1"},  {"EN", "Englisch1"},
                               {"RU", "Russisch1"}, {"SP", "Spanisch1"},
                               {"F", "Franzsisch1"}, {"I", "Italienisch1"}};
void PrintTo(const Language& language, std::ostream* out) { *out << language.code; }

class WindowMessages : public dialoguetest::DialogueTest,
                       public ::testing::WithParamInterface<Language> {
protected:
  void SetUp() override {
    TestApplication();
    DialogueTest::SetUp();
    std::filesystem::copy_file(kShippedFile, dir_.Path() / "languages.xml",
                               std::filesystem::copy_options::overwrite_existing);
    Speak(GetParam().item);
    view_ = std::make_unique<TQtView>(*form_, std::vector<std::string>{KAVO_SOURCE_DIR "/data"});
    view_->TimerOf("TimerTick")->blockSignals(true);  // the test ticks, on fake time
    view_->ShowCentred();
    ProcessEvents();
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    ProcessEvents();
  }
  /// The technician picks a language in the menu.
  void Speak(const char* item) {
    static_cast<TMenuItem*>(form_->FindComponent(item))->Click();
    if (view_) view_->Refresh();
  }
  std::string Text(std::string_view key) const { return form_->Language().Text(key); }
  QLabel* Status() const { return qobject_cast<QLabel*>(view_->WidgetOf("EditStatusBar")); }
  /// What the window's status line shows now.
  std::string Shown() {
    view_->Refresh();
    return Status() ? Status()->text().toStdString() : "(no status line)";
  }
  QColor ShownColour() {
    view_->Refresh();
    return Status()->palette().color(QPalette::Window);
  }
  /// Runs ticks, the handset hearing nothing (what is sent is taken away).
  void Silent(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Tick();
      Sent();
    }
  }

  std::unique_ptr<TQtView> view_;
};

TEST_P(WindowMessages, AfterR6TheReasonStaysUntilTheHandsetAnswersAgain) {
  Connect();
  Answer("r6\r\n");
  Tick();
  const std::string reason = Text(text_key::labelStatus6);
  ASSERT_FALSE(reason.empty());
  EXPECT_EQ(Shown(), reason);
  EXPECT_EQ(ShownColour(), QColor(255, 0, 0));
  // The window connects again by itself: waking, typing, identifying.
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
  for (int i = 0; i < 13; ++i) {
    Silent(1);
    EXPECT_EQ(Shown(), reason) << "tick " << i;
  }
  EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying);
  // The window while it connects again, for looking at.
  const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + GetParam().code);
  ASSERT_TRUE(QDir().mkpath(folder));
  ProcessEvents();
  EXPECT_TRUE(view_->grab().save(folder + "/status_after_r6.png"));
  // The handset answers: that is news, and the status line follows it again.
  Answer("r 0\r\n");
  Tick();
  EXPECT_EQ(Shown(), Text(text_key::labelStatus15));
}

TEST_P(WindowMessages, AfterATimeOutTheReasonStaysWhileTheWindowTriesAgain) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Silent(46);
  const std::string reason = Text(text_key::labelStatus4);
  EXPECT_EQ(Shown(), reason);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
  Silent(8);
  EXPECT_EQ(Shown(), reason);
  EXPECT_EQ(ShownColour(), QColor(255, 0, 0));
  // The technician's own click is news too: releasing ends the connecting.
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  EXPECT_EQ(Shown(), Text(text_key::labelStatus13));
}

TEST_P(WindowMessages, ATimeOutAfterTheGoodbyeDoesNotPromiseAnotherTry) {
  Connect();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());  // released: "c 4", no answer
  ASSERT_EQ(form_->State().LinkState, TLinkState::Closing);
  Silent(46);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Disconnected);
  EXPECT_FALSE(form_->SpeedButtonStart->Down());
  EXPECT_EQ(Shown(), Text(text_key::labelTimeoutClosed));
  EXPECT_NE(Shown(), Text(text_key::labelStatus4));
  EXPECT_EQ(ShownColour(), QColor(255, 0, 0));
  Silent(10);
  EXPECT_EQ(Shown(), Text(text_key::labelTimeoutClosed));
}

TEST_P(WindowMessages, AFirmwareThatIsNotServedSaysSo) {
  Connect();
  form_->Run().ReadAllStep = 3;
  form_->Link().SendWithState("{'c 1b'0dh 0ah}", TAnswerHandler::Firmware);
  Sent();
  Answer("r 0 K2.10\r\n");
  Tick();
  std::string expected = Text(text_key::labelFirmwareRejected);
  ASSERT_NE(expected.find("%1"), std::string::npos);
  expected.replace(expected.find("%1"), 2, "K2.10");
  EXPECT_EQ(Shown(), expected);
  EXPECT_NE(Shown(), Text(text_key::labelStatus2));
  EXPECT_EQ(ShownColour(), QColor(255, 0, 0));
}

TEST_P(WindowMessages, WaitingSaysWhatToDo) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  Tick(8);
  const std::string advice = Text(text_key::labelWaitAdvice);
  ASSERT_FALSE(advice.empty());
  EXPECT_EQ(Shown(), Text(text_key::labelStatus15) + ": 800 ms – " + advice);
  const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + GetParam().code);
  ASSERT_TRUE(QDir().mkpath(folder));
  ProcessEvents();
  EXPECT_TRUE(view_->grab().save(folder + "/status_waiting.png"));
}

TEST_P(WindowMessages, GivingUpAfterFourRefusalsIsSaidInTheWindowsLanguage) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  for (int i = 0; i < 4; ++i) {
    Sent();
    Answer("= ?\r\n");
    Tick();
  }
  EXPECT_EQ(Shown(), Text(text_key::labelGiveUp));
  EXPECT_EQ(ShownColour(), QColor(255, 0, 0));
}

// The texts the dialogue put into the window follow a language switch: the battery
// display, the ring types (keeping the handset's choice) and the feature pack.
TEST_P(WindowMessages, WhatTheDialogueFilledInFollowsALanguageSwitch) {
  const Language& language = GetParam();
  const Language& other = language.code == std::string("DE") ? kLanguages[1] : kLanguages[0];
  Speak(other.item);
  ConnectAndReadAll();
  ASSERT_FALSE(form_->LabelBattery->Caption().empty());
  const int ring = form_->ComboBoxRingType->ItemIndex();
  Speak(language.item);
  view_->Refresh();
  EXPECT_EQ(form_->LabelBattery->Caption(), Text(text_key::LabelAkku));
  EXPECT_EQ(form_->LabelBatteryLevel->Caption(), Text(text_key::labelStatus22));
  EXPECT_EQ(form_->LabelBattLevelHint->Caption(), Text(text_key::labelStatus22Hint));
  const std::vector<std::string> rings = {Text(text_key::labelRing1), Text(text_key::labelRing2),
                                          Text(text_key::labelRing3), Text(text_key::labelRing4)};
  EXPECT_EQ(form_->ComboBoxRingType->Items(), rings);
  EXPECT_EQ(form_->ComboBoxRingType->ItemIndex(), ring);
  EXPECT_FALSE(form_->ButtonGroupRing_W->Enabled()) << "a language switch changes no setting";
  // The window shows it: the label and the list in the Qt window.
  auto* label = qobject_cast<QLabel*>(view_->WidgetOf("LabelBattery"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), Text(text_key::LabelAkku));
}

// The language menu names each language in its own words too, so a technician finds
// their own in a window they cannot read.
TEST_P(WindowMessages, TheLanguageMenuNamesEachLanguageInItsOwnWords) {
  const char* const own[] = {"Deutsch", "English", "Русский", "Español", "Français", "Italiano"};
  const char* const keys[] = {"labelSprache1", "labelSprache2", "labelSprache3",
                              "labelSprache4", "labelSprache5", "labelSprache6"};
  view_->Refresh();
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    const auto* item = static_cast<TMenuItem*>(form_->FindComponent(kLanguages[i].item));
    // Its own name, and the window's name for it beside it where the two differ.
    const std::string here = Text(keys[i]);
    const std::string expected = here == own[i] ? std::string(own[i]) : std::string(own[i]) + " (" + here + ")";
    EXPECT_EQ(item->Caption(), expected);
    QAction* action = view_->ActionOf(kLanguages[i].item);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), expected);
  }
}

// Long advice fits: the whole text shows in the two lines of the status line (its
// font made smaller where needed) and is also the status line's tooltip.
TEST_P(WindowMessages, LongAdviceFitsTheStatusLine) {
  const Language& language = GetParam();
  const auto fill = [](std::string text) {
    const char* const words[] = {"/dev/ttyUSB0", "dialout", "service-technician"};
    for (int n = 0; n < 3; ++n) {
      const std::string mark = "%" + std::to_string(n + 1);
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), words[n]);
      }
    }
    return text;
  };
  std::vector<std::string> texts;
  for (std::string_view key :
       {text_key::labelPortJoinGroup, text_key::labelPortInstallRule, text_key::labelPortMissing,
        text_key::labelPortBusy, text_key::labelPortOther, text_key::labelGiveUp,
        text_key::labelFirmwareRejected, text_key::labelStatus17, text_key::labelStatus19,
        text_key::labelStatus21, text_key::labelNotWritable, text_key::labelNoBrowser}) {
    texts.push_back(fill(Text(key)));
  }
  texts.push_back(Text(text_key::labelStatus15) + ": 4500 ms – " + Text(text_key::labelWaitAdvice));
  QLabel* status = Status();
  ASSERT_NE(status, nullptr);
  const int fullSize = status->font().pixelSize();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    form_->Shell().ShowStatus(text, clRed);
    view_->Refresh();
    EXPECT_EQ(status->text().toStdString(), text);
    EXPECT_EQ(status->toolTip().toStdString(), text);
    const QRect room = status->contentsRect().adjusted(status->indent(), 0, -status->indent(), 0);
    const QRect needed = QFontMetrics(status->font())
                             .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap,
                                           QString::fromStdString(text));
    EXPECT_LE(needed.height(), room.height()) << "cut off";
    EXPECT_GE(status->font().pixelSize(), 10) << "too small to read";
  }
  // A short text has the status line's own size again.
  form_->Shell().ShowStatus(Text(text_key::labelStatus14), clLime);
  view_->Refresh();
  EXPECT_EQ(status->font().pixelSize(), fullSize);

  // The permission advice in the window, for looking at.
  const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + language.code);
  ASSERT_TRUE(QDir().mkpath(folder));
  form_->Shell().ShowStatus(fill(Text(text_key::labelPortInstallRule)), clRed);
  view_->Refresh();
  ProcessEvents();
  EXPECT_TRUE(view_->grab().save(folder + "/status_permission.png"));
  form_->Shell().ShowStatus(fill(Text(text_key::labelPortJoinGroup)), clRed);
  view_->Refresh();
  ProcessEvents();
  EXPECT_TRUE(view_->grab().save(folder + "/status_join_group.png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowMessages, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
