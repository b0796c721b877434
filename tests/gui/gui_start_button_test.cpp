// The start button in the Qt window shows the connection: after every click, tick and
// question its pressed state is "a connection is wanted or alive", so the next click
// always does something; closing the window or Exit says goodbye ("c 4") to a handset
// that is connected. The dialogue runs on fake time, the handset model answers through
// the mailbox, the technician clicks the window's own button and message box.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue/dialogue_test_support.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_language.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"

namespace {

constexpr const char* kGoodbye = "c 4\r\n";
constexpr const char* kGoodbyeTraced = ">: {'c 4'0dh 0ah}";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// Fake time that lets the test act while the program waits.
class HookedClock : public dialoguetest::FakeClock {
public:
  std::function<void(unsigned)> onWait;
  void Wait(unsigned ms) override {
    FakeClock::Wait(ms);
    if (onWait) onWait(ms);
  }
};

class StartButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    dir_.Write("languages.xml", apptest::LanguageFile({{"DE", dialoguetest::kTexts}}));
    Build({"ADVANCED"});
  }
  /// The window with these command-line words, on the languages.xml of the working
  /// folder.
  void Build(const std::vector<std::string>& arguments) {
    dialogs_.SetParentWidget(nullptr);
    view_.reset();
    form_.reset();
    dialogs_.SetNativeFileDialogs(false);
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.clock = &clock_;
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().ListPorts = [] {
      return std::vector<std::string>{"ttyS0(serial8250)", "ttyUSB0(Silabser0)"};
    };
    form_->Link().StartWorker = [](CMyLoader&, const std::string&) { return true; };
    view_ = std::make_unique<TQtView>(*form_, std::vector<std::string>{KAVO_SOURCE_DIR "/data"});
    dialogs_.SetParentWidget(view_.get());
    // The test runs the ticks itself, on fake time.
    ASSERT_NE(view_->TimerOf("TimerTick"), nullptr);
    view_->TimerOf("TimerTick")->blockSignals(true);
    view_->ShowCentred();
    ProcessEvents();
    model_ = std::make_unique<kavo::sim::HandsetModel>(*kavo::sim::FindProfile("vyx"));
    ASSERT_TRUE(form_->Run().PortChosen);
  }
  void TearDown() override {
    dialogs_.SetParentWidget(nullptr);
    view_.reset();
    form_.reset();
    ProcessEvents();
  }

  QPushButton* Button() const {
    return qobject_cast<QPushButton*>(view_->WidgetOf("SpeedButtonStart"));
  }
  /// The technician clicks the start button with the mouse.
  void Click() {
    QTest::mouseClick(Button(), Qt::LeftButton);
    ProcessEvents();
  }
  /// The same, answering the pending-changes question that it brings with press.
  void ClickAnswering(QMessageBox::StandardButton press) {
    bool asked = false;
    QPointer<QTimer> question = OnNextModal([&asked, press](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      asked = true;
      box->button(press)->click();
    });
    Click();
    if (question) {
      question->stop();
      question->deleteLater();
    }
    EXPECT_TRUE(asked);
  }
  /// Runs act; a pending-changes question it brings is answered OK. (A read-all run
  /// under way may have values in its editors that are not written yet.)
  void OkToAnyQuestion(const std::function<void()>& act) {
    QPointer<QTimer> question = OnNextModal([](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Ok)->click();
    });
    act();
    if (question) {
      question->stop();
      question->deleteLater();
    }
  }
  /// The button in the window and in the model is down exactly when down.
  void ExpectButton(bool down) {
    EXPECT_EQ(form_->SpeedButtonStart->Down(), down);
    ASSERT_NE(Button(), nullptr);
    EXPECT_TRUE(Button()->isCheckable());
    EXPECT_EQ(Button()->isChecked(), down);
  }
  /// The command the dialogue posted, "" when none; the handset model hears it and its
  /// answer bytes arrive.
  std::string Deliver() {
    CMyApi* mailbox = form_->Link().Mailbox();
    if (!mailbox) return "";
    CVartype command;
    std::uint32_t pacing = 0;
    if (!mailbox->TakeCommand(command, pacing)) return "";
    const auto* data = static_cast<const char*>(command.Value()->RawData());
    const std::string sent(data, command.Value()->RawSize());
    sent_.push_back(sent);
    if (silent_) return sent;
    for (const kavo::sim::Emission& out : model_->ReceiveBytes(sent)) {
      for (char c : out.bytes) mailbox->PushReceivedByte(static_cast<std::uint8_t>(c));
    }
    return sent;
  }
  /// One 100 ms tick of the window's timer, then the handset answers what was sent.
  std::string Step() {
    clock_.now += 100;
    form_->TimerTick->OnTimer(form_->TimerTick);
    view_->Refresh();
    lastSent_ = Deliver();
    return lastSent_;
  }
  /// Steps until done() holds; false after limit ticks.
  bool StepUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  TLinkState Link() const { return form_->State().LinkState; }
  /// Ready, no run, and the last tick sent nothing.
  bool Idle() const {
    return Link() == TLinkState::Ready && !form_->Run().RunActive() && lastSent_.empty();
  }
  /// Click, wake, identify, read all: Ready with nothing under way.
  void Connect() {
    Click();
    ExpectButton(true);
    ASSERT_TRUE(StepUntil([&] { return Idle(); })) << form_->RichEditDebug->Text();
    ExpectButton(true);
  }
  /// Steps until the read-all run has a command out to the handset.
  void ConnectToMidRun() {
    Click();
    ASSERT_TRUE(StepUntil([&] {
      return Link() == TLinkState::AwaitingAnswer && form_->Run().ReadAllStep > 3;
    }));
  }
  int GoodbyesTraced() const { return Count(form_->RichEditDebug->Text(), kGoodbyeTraced); }

  apptest::TempWorkDir dir_;
  TQtDialogs dialogs_;
  HookedClock clock_;
  std::unique_ptr<kavo::sim::HandsetModel> model_;
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<TQtView> view_;
  std::vector<std::string> sent_;
  std::string lastSent_;
  bool silent_ = false;  // the handset hears but no longer answers
};

// ---- Releasing the button ----

struct ReleaseCase {
  const char* name;
  std::function<bool(const TFormMain&)> releaseWhen;
  bool goodbye;  // a connected handset is told "c 4"; a waking one is not woken further
};

const ReleaseCase kReleaseCases[] = {
    {"WhilePortOpensAndWaking",
     [](const TFormMain& f) {
       return f.State().LinkState == TLinkState::Waking && f.Run().TickCounter == 2;
     },
     false},
    {"WhileTypingTheWakeUp",
     [](const TFormMain& f) {
       return f.State().LinkState == TLinkState::Waking && f.Run().TickCounter == 8;
     },
     false},
    {"WhileIdentifying",
     [](const TFormMain& f) { return f.State().LinkState == TLinkState::Identifying; }, false},
    {"InTheMiddleOfTheReadAllRun",
     [](const TFormMain& f) {
       return f.State().LinkState == TLinkState::AwaitingAnswer && f.Run().ReadAllStep > 3;
     },
     true},
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class ReleaseTest : public StartButtonTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseTest, ReleasingEndsTheConnectionAndTheNextClickStartsOneAgain) {
  const ReleaseCase& c = GetParam();
  Click();
  ExpectButton(true);
  ASSERT_TRUE(StepUntil([&] { return c.releaseWhen(*form_); }));
  const std::size_t sentBefore = sent_.size();

  OkToAnyQuestion([&] { Click(); });
  ExpectButton(false);
  if (c.goodbye) {
    EXPECT_EQ(Link(), TLinkState::Closing);
    EXPECT_EQ(Deliver(), kGoodbye);
  } else {
    EXPECT_EQ(Link(), TLinkState::Disconnected);
    EXPECT_FALSE(form_->Link().IsOpen());
  }
  // Whatever the handset still says, the link ends and nothing more is sent.
  for (int i = 0; i < 80; ++i) Step();
  EXPECT_EQ(Link(), TLinkState::Disconnected);
  EXPECT_FALSE(form_->Link().IsOpen());
  EXPECT_EQ(sent_.size() - sentBefore, c.goodbye ? 1u : 0u);
  EXPECT_EQ(GoodbyesTraced(), c.goodbye ? 1 : 0);
  ExpectButton(false);
  EXPECT_EQ(Button()->text().toStdString(), "Connect");
  EXPECT_TRUE(form_->CheckBoxEasy->Enabled());

  // The next click is seen at once and connects again.
  Click();
  ExpectButton(true);
  EXPECT_EQ(Link(), TLinkState::Waking);
  EXPECT_EQ(Button()->text().toStdString(), "Connecting");
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  ExpectButton(true);
}

INSTANTIATE_TEST_SUITE_P(Moments, ReleaseTest, ::testing::ValuesIn(kReleaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartButtonTest, CancelInThePendingChangesQuestionKeepsTheButtonDownAndConnected) {
  Connect();
  form_->ButtonPin_W->SetEnabled(true);  // an unwritten change
  view_->Refresh();

  ClickAnswering(QMessageBox::Cancel);
  ExpectButton(true);
  EXPECT_EQ(Link(), TLinkState::Ready);
  EXPECT_EQ(Deliver(), "");
  for (int i = 0; i < 60; ++i) Step();  // still connected, still shown so
  EXPECT_EQ(Link(), TLinkState::Ready);
  ExpectButton(true);

  // The next click asks again; OK says goodbye.
  ClickAnswering(QMessageBox::Ok);
  ExpectButton(false);
  EXPECT_EQ(Link(), TLinkState::Closing);
  EXPECT_EQ(Deliver(), kGoodbye);
  Step();
  EXPECT_EQ(Link(), TLinkState::Disconnected);
  ExpectButton(false);
}

TEST_F(StartButtonTest, PressingDuringTheGoodbyeConnectsAgain) {
  Connect();
  Click();
  ASSERT_EQ(Link(), TLinkState::Closing);
  ASSERT_EQ(Deliver(), kGoodbye);

  Click();  // before the handset answered the goodbye
  ExpectButton(true);
  EXPECT_EQ(Link(), TLinkState::Waking);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  ExpectButton(true);
  EXPECT_NE(form_->State().IdentifiedSerialNumber, 0);
}

TEST_F(StartButtonTest, AGoodbyeWithoutAnswerEndsWithTheButtonReadyToConnect) {
  Connect();
  Click();
  ASSERT_EQ(Link(), TLinkState::Closing);
  silent_ = true;
  ASSERT_EQ(Deliver(), kGoodbye);
  ASSERT_TRUE(StepUntil([&] { return Link() == TLinkState::Disconnected; }, 80));
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(Link(), TLinkState::Disconnected);
  EXPECT_FALSE(form_->Link().IsOpen());
  ExpectButton(false);
  EXPECT_EQ(Button()->text().toStdString(), "Connect");
  EXPECT_TRUE(form_->CheckBoxEasy->Enabled());

  silent_ = false;
  Click();
  ExpectButton(true);
  EXPECT_EQ(Link(), TLinkState::Waking);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
}

// ---- Closing the window, Exit ----

enum class TWayOut { CloseWindow, ExitMenu };

class CloseTest;

struct CloseCase {
  const char* name;
  TWayOut way;
  void (CloseTest::*reach)();
  bool goodbye;
};

class CloseTest : public StartButtonTest, public ::testing::WithParamInterface<CloseCase> {
public:
  void Connected() { Connect(); }
  void MidRun() { ConnectToMidRun(); }
  void StayedAfterCancel() {
    Connect();
    form_->ButtonPin_W->SetEnabled(true);
    view_->Refresh();
    ClickAnswering(QMessageBox::Cancel);
    ASSERT_EQ(Link(), TLinkState::Ready);
    form_->ButtonPin_W->SetEnabled(false);  // Exit asks nothing more
  }
  void Identifying() {
    Click();
    ASSERT_TRUE(StepUntil([&] { return Link() == TLinkState::Identifying; }));
  }
  void Disconnected() {}
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

const CloseCase kCloseCases[] = {
    {"WindowReady", TWayOut::CloseWindow, &CloseTest::Connected, true},
    {"WindowMidRun", TWayOut::CloseWindow, &CloseTest::MidRun, true},
    {"WindowAfterCancel", TWayOut::CloseWindow, &CloseTest::StayedAfterCancel, true},
    {"WindowWhileIdentifying", TWayOut::CloseWindow, &CloseTest::Identifying, false},
    {"ExitReady", TWayOut::ExitMenu, &CloseTest::Connected, true},
    {"ExitMidRun", TWayOut::ExitMenu, &CloseTest::MidRun, true},
    {"ExitAfterCancel", TWayOut::ExitMenu, &CloseTest::StayedAfterCancel, true},
    {"ExitDisconnected", TWayOut::ExitMenu, &CloseTest::Disconnected, false},
};

TEST_P(CloseTest, AConnectedHandsetIsToldGoodbyeBeforeThePortCloses) {
  const CloseCase& c = GetParam();
  (this->*c.reach)();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(GoodbyesTraced(), 0);
  clock_.waits.clear();

  // The handset hears what is posted while the program waits for the goodbye.
  std::string heardWhileWaiting;
  clock_.onWait = [&](unsigned) { heardWhileWaiting += Deliver(); };
  if (c.way == TWayOut::CloseWindow) {
    view_->close();
  } else {
    QAction* exit = view_->ActionOf("Beenden");
    ASSERT_NE(exit, nullptr);
    OkToAnyQuestion([&] { exit->trigger(); });
  }
  ProcessEvents();
  clock_.onWait = nullptr;

  EXPECT_TRUE(form_->Closed());
  EXPECT_FALSE(view_->isVisible());
  EXPECT_FALSE(form_->Link().IsOpen());
  EXPECT_EQ(GoodbyesTraced(), c.goodbye ? 1 : 0) << form_->RichEditDebug->Text();
  EXPECT_EQ(heardWhileWaiting, c.goodbye ? kGoodbye : "");
  const bool waitedForGoodbye =
      std::find(clock_.waits.begin(), clock_.waits.end(), 5000u) != clock_.waits.end();
  EXPECT_EQ(waitedForGoodbye, c.goodbye);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- After a connection, and the reset question (screenshots for review) ----

// The standard layout with Easy ticked: after Connect the window shows the handset on
// the page the technician was on; the factory reset then asks, naming itself and the
// handset, with Cancel the default, so Enter sends nothing. The window after the
// connection and the question over it are saved in German and English under
// <build>/screenshots/<language>/ for review and for the user guide.
TEST_F(StartButtonTest, AfterAConnectTheHandsetShowsAndTheResetAsksWithCancelTheDefault) {
  for (const char* code : {"DE", "EN"}) {
    SCOPED_TRACE(code);
    std::filesystem::copy_file(std::filesystem::path(KAVO_SOURCE_DIR) / "data/languages.xml",
                               dir_.Path() / "languages.xml",
                               std::filesystem::copy_options::overwrite_existing);
    Build({code});
    FollowLanguage(code);  // Qt's own buttons in the window's language, as the program does
    sent_.clear();
    lastSent_.clear();
    QTest::mouseClick(view_->WidgetOf("CheckBoxEasy"), Qt::LeftButton);
    ProcessEvents();
    ASSERT_FALSE(form_->State().VyxLayout);
    auto* tabs = qobject_cast<QTabWidget*>(view_->WidgetOf("PageControlMain"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(view_->WidgetOf(form_->TabSheetTAG));  // the technician's click
    ProcessEvents();
    ASSERT_EQ(form_->PageControlMain->ActivePage(), form_->TabSheetTAG);

    Connect();
    EXPECT_EQ(form_->PageControlMain->ActivePage(), form_->TabSheetTAG);
    EXPECT_EQ(tabs->currentWidget(), view_->WidgetOf(form_->TabSheetTAG));
    EXPECT_FALSE(form_->EditSerialNumber->Text().empty()) << "the handset page shows the handset";
    const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + code);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage window = view_->grab().toImage();
    EXPECT_TRUE(window.save(folder + "/connected_standard.png"));

    // The factory reset asks; Enter takes the default, Cancel.
    tabs->setCurrentWidget(view_->WidgetOf(form_->TabSheetReset));
    ProcessEvents();
    ASSERT_EQ(form_->PageControlMain->ActivePage(), form_->TabSheetReset);
    const std::string serial = form_->EditSerialNumber->Text() + "\xc2\xa0" + form_->EditIPEICs->Text();
    QString text, okCaption;
    bool cancelIsDefault = false;
    QImage question;
    QPointer<QTimer> poll = OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      okCaption = box->button(QMessageBox::Ok)->text();
      cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
      question = box->grab().toImage();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(view_->WidgetOf("ButtonTagFactoryRes"), Qt::LeftButton);
    ProcessEvents();
    if (poll) {
      poll->stop();
      poll->deleteLater();
    }
    EXPECT_TRUE(cancelIsDefault);
    const QString name = QString::fromStdString(form_->ButtonTagFactoryRes->Caption());
    EXPECT_EQ(okCaption.remove(QLatin1Char('&')), name);
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(serial))) << text.toStdString();
    EXPECT_EQ(Deliver(), "") << "Enter chose Cancel: nothing is sent";
    EXPECT_FALSE(form_->EditSerialNumber->Text().empty()) << "and the editors stay";

    // The question drawn over the window, as the technician sees it.
    ASSERT_FALSE(question.isNull());
    QImage shot = view_->grab().toImage();
    {
      QPainter painter(&shot);
      painter.fillRect(shot.rect(), QColor(0, 0, 0, 60));
      painter.drawImage((shot.width() - question.width()) / 2,
                        (shot.height() - question.height()) / 2, question);
    }
    EXPECT_TRUE(shot.save(folder + "/reset_question.png"));
  }
  FollowLanguage("EN");  // Qt's own English again for the other tests
}

// A handset that leaves with an unwritten change and comes back: once its values are
// read again the window asks keep or take, naming the handset and the number of changes
// and never a value; Escape takes the handset's values and writes nothing. The question
// over the window is saved in German and English for review and for the user guide.
TEST_F(StartButtonTest, AHandsetBackWithUnwrittenChangesAsksKeepOrTakeNamingNoValue) {
  for (const char* code : {"DE", "EN"}) {
    SCOPED_TRACE(code);
    std::filesystem::copy_file(std::filesystem::path(KAVO_SOURCE_DIR) / "data/languages.xml",
                               dir_.Path() / "languages.xml",
                               std::filesystem::copy_options::overwrite_existing);
    Build({code});
    // The program's review of writes, as the program starts the window.
    form_->WriteReview().Configure(true, (dir_.Path() / "settings.ini").string(), "");
    FollowLanguage(code);
    Connect();
    ASSERT_FALSE(HasFatalFailure());
    const std::string alarm = form_->EditAlarmNrVyx->Text();
    ASSERT_NE(alarm, "0800123");
    auto* tabs = qobject_cast<QTabWidget*>(view_->WidgetOf("PageControlMain"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(view_->WidgetOf(form_->TabSheetVyx));  // the technician's click
    ProcessEvents();
    auto* edit = view_->WidgetOf("EditAlarmNrVyx");
    ASSERT_NE(edit, nullptr);
    auto* line = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("0800123"));
    ProcessEvents();
    ASSERT_EQ(form_->EditAlarmNrVyx->Text(), "0800123");
    const std::string serial = form_->EditSerialNumber->Text();

    // Out of the cradle and back in: the window connects again by itself.
    CMyApi* mailbox = form_->Link().Mailbox();
    ASSERT_NE(mailbox, nullptr);
    for (const kavo::sim::Emission& out : model_->TakeOutOfCradle()) {
      for (char c : out.bytes) mailbox->PushReceivedByte(static_cast<std::uint8_t>(c));
    }
    QString text, keepCaption, takeCaption;
    bool keepIsDefault = false;
    QImage question;
    QPointer<QTimer> poll = OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      keepCaption = box->button(QMessageBox::Ok)->text();
      takeCaption = box->button(QMessageBox::Cancel)->text();
      keepIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
      question = box->grab().toImage();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    const bool asked = StepUntil([&] { return !text.isEmpty(); }, 600);
    if (poll) {
      poll->stop();
      poll->deleteLater();
    }
    ASSERT_TRUE(asked) << form_->RichEditDebug->Text();
    ASSERT_TRUE(StepUntil([&] { return Idle(); })) << form_->RichEditDebug->Text();

    EXPECT_TRUE(text.contains(QString::fromStdString(serial))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" 1 "))) << "one change: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0800123"))) << "no value in the question";
    EXPECT_TRUE(keepIsDefault) << "Enter keeps the changes";
    EXPECT_EQ(keepCaption.remove(QLatin1Char('&')).toStdString(),
              form_->Language().Text(text_key::labelKeepEditsKeep));
    EXPECT_EQ(takeCaption.remove(QLatin1Char('&')).toStdString(),
              form_->Language().Text(text_key::labelKeepEditsTake));
    // Escape took the handset's values: shown again, nothing written.
    EXPECT_EQ(form_->EditAlarmNrVyx->Text(), alarm);
    for (const std::string& sent : sent_) {
      EXPECT_EQ(sent.find("0800123"), std::string::npos) << "nothing written: " << sent;
    }

    ASSERT_FALSE(question.isNull());
    const QString folder = QString::fromStdString(ScreenshotFolder() + "/" + code);
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage shot = view_->grab().toImage();
    {
      QPainter painter(&shot);
      painter.fillRect(shot.rect(), QColor(0, 0, 0, 60));
      painter.drawImage((shot.width() - question.width()) / 2,
                        (shot.height() - question.height()) / 2, question);
    }
    EXPECT_TRUE(shot.save(folder + "/keep_or_take.png"));
  }
  FollowLanguage("EN");  // Qt's own English again for the other tests
}

}  // namespace
