// The window on a real X server (Xvfb): the program's window appears, and input made
// by the X server itself (XTest) reaches the window model. Skipped without a display.
//
// libXtst's headers are not needed: the two XTest calls are looked up in the runtime
// library, so the test builds wherever Xlib does and skips where libXtst.so.6 is absent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <dlfcn.h>

#include <cctype>

// The program's headers before Xlib's, whose macros (Status, None, ...) would rename
// the program's own members.
#include "app/own_data_home.h"
#include "app/app_test_support.h"
#include "app/simulated_handset.h"
#include "integration/sim_state.h"
#include "app/form_main.h"
#include "gui-qt/qt_clock.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_view.h"

#include <signal.h>

#include <QDir>
#include <QFileDialog>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

struct XTest {
  void* library = nullptr;
  FakeMotion motion = nullptr;
  FakeButton button = nullptr;
  FakeKey key = nullptr;
  Display* display = nullptr;

  XTest() {
    library = dlopen("libXtst.so.6", RTLD_NOW);
    if (!library) return;
    motion = reinterpret_cast<FakeMotion>(dlsym(library, "XTestFakeMotionEvent"));
    button = reinterpret_cast<FakeButton>(dlsym(library, "XTestFakeButtonEvent"));
    key = reinterpret_cast<FakeKey>(dlsym(library, "XTestFakeKeyEvent"));
    display = XOpenDisplay(nullptr);
  }
  ~XTest() {
    if (display) XCloseDisplay(display);
    if (library) dlclose(library);
  }
  bool Usable() const { return display && motion && button && key; }

  void Click(const QPoint& global) {
    motion(display, -1, global.x(), global.y(), 0);
    button(display, 1, True, 0);
    button(display, 1, False, 0);
    XFlush(display);
  }
  void Type(KeySym symbol) {
    const unsigned int code = XKeysymToKeycode(display, symbol);
    key(display, code, True, 0);
    key(display, code, False, 0);
    XFlush(display);
  }
  /// A key with Ctrl held, as a shortcut is typed.
  void TypeWithControl(KeySym symbol) {
    const unsigned int control = XKeysymToKeycode(display, XK_Control_L);
    key(display, control, True, 0);
    Type(symbol);
    key(display, control, False, 0);
    XFlush(display);
  }
};

QApplication& XApplication() {
  static int argc = 1;
  static char name[] = "gui_xvfb_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return new QApplication(argc, argv);
  }();
  return *application;
}

bool HaveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

TEST(XvfbWindow, RealXInputReachesTheModel) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
  XTest xtest;
  if (!xtest.Usable()) GTEST_SKIP() << "libXtst.so.6 not available";
  XApplication();

  TQtDialogs dialogs;
  TFormMain::TStartContext start;
  start.dialogs = &dialogs;
  start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  TFormMain form(nullptr, start);
  TQtView view(form, start.dataFolders);
  view.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));
  QTest::qWait(200);

  // A click on the Easy box, made by the X server, switches the layout in the model.
  QWidget* easy = view.WidgetOf("CheckBoxEasy");
  ASSERT_FALSE(form.CheckBoxEasy->Checked());
  xtest.Click(easy->mapToGlobal(QPoint(8, easy->height() / 2)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.CheckBoxEasy->Checked(); }, 10000));
  EXPECT_FALSE(form.State().VyxLayout);
  auto* tabs = qobject_cast<QTabWidget*>(view.WidgetOf("PageControlMain"));
  EXPECT_EQ(tabs->currentWidget(), view.WidgetOf("TabSheetConfiguration_1"));

  // Keys from the X server go through the key filter: a letter changes nothing in the
  // digits-only PIN edit, a digit is taken.
  QWidget* pin = view.WidgetOf("EditPin");
  xtest.Click(pin->mapToGlobal(pin->rect().center()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return pin->hasFocus(); }, 10000));
  xtest.Type(XK_a);
  xtest.Type(XK_7);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.EditPin->Text() == "7"; }, 10000))
      << form.EditPin->Text();
  EXPECT_EQ(qobject_cast<QLineEdit*>(pin)->text(), QStringLiteral("7"));
}

// The window as the program builds it with a simulated handset beside it, with the
// window's clock, shown and exposed on the X server.
struct SimulatedWindow {
  TQtDialogs dialogs;
  TQtClock clock;
  std::unique_ptr<TFormMain> form;
  std::unique_ptr<TQtView> view;

  explicit SimulatedWindow(const std::vector<std::string>& arguments) {
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs;
    start.clock = &clock;
    start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    start.simulatorProgram = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";
    form = std::make_unique<TFormMain>(nullptr, start);
    view = std::make_unique<TQtView>(*form, start.dataFolders);
    view->SetTickGate([this] { return clock.Waiting(); });
    clock.BeforeWait = [this] { view->Refresh(); };
    view->ShowCentred();
  }
  ~SimulatedWindow() {
    clock.BeforeWait = nullptr;
    view.reset();
    form.reset();
  }
  /// Ready, with no run and no multi-command read or write under way.
  bool Idle() const {
    const auto& s = form->State();
    return s.LinkState == TLinkState::Ready && !form->Run().RunActive();
  }
};

// The window's language in the tests that make the guide's screenshots of a connection:
// KAVO_SCREENSHOT_LANGUAGE (DE, EN, RU, SP, F or I), English when it is not set.
std::string ScreenshotLanguage() {
  const char* code = std::getenv("KAVO_SCREENSHOT_LANGUAGE");
  return code && *code ? std::string(code) : std::string("EN");
}

// The dialogue tests on the X server: real X input, a fresh working folder (for the log
// file), and the folder of their screenshots (one per language).
class XvfbDialogue : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    if (!xtest.Usable()) GTEST_SKIP() << "libXtst.so.6 not available";
    XApplication();
    QDir().mkpath(shots);
  }

  /// A click, made by the X server, in the middle of the window's control of that name.
  void Click(const SimulatedWindow& window, const char* name) {
    QWidget* widget = window.view->WidgetOf(name);
    xtest.Click(widget->mapToGlobal(widget->rect().center()));
  }

  XTest xtest;
  apptest::TempWorkDir dir;
  const QString shots = QStringLiteral(KAVO_BINARY_DIR "/screenshots/dialogue/") +
                        QString::fromStdString(ScreenshotLanguage());
};

// The window as the program starts it with "SIMULATE LOGFILE": a click on the start
// button made by the X server wakes and identifies the simulated handset; the log file
// holds the whole conversation with the secrets masked. Screenshots while waking, when
// identified and after "r6" go to <build>/screenshots/dialogue/<language>/.
TEST_F(XvfbDialogue, StartButtonConnectsToTheSimulatedHandsetAndTheLogKeepsSecrets) {

  SimulatedWindow window({"SIMULATE", "LOGFILE", ScreenshotLanguage()});
  std::unique_ptr<TFormMain>& form = window.form;
  TQtView& view = *window.view;
  ASSERT_TRUE(form->Simulator().Running()) << form->Simulator().Error();
  const std::string logName = form->Trace().LogFileName();
  ASSERT_FALSE(logName.empty());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));
  QTest::qWait(200);
  ASSERT_TRUE(form->SpeedButtonStart->Enabled()) << form->EditStatusBar->Text();

  QWidget* startButton = view.WidgetOf("SpeedButtonStart");
  xtest.Click(startButton->mapToGlobal(startButton->rect().center()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->State().LinkState == TLinkState::Waking && form->Run().TickCounter >= 7; },
      10000));
  view.grab().save(shots + "/waking.png");
  const auto idle = [&] { return window.Idle(); };
  ASSERT_TRUE(QTest::qWaitFor(idle, 15000)) << form->RichEditDebug->Text();
  QTest::qWait(300);
  view.grab().save(shots + "/identified.png");
  EXPECT_NE(view.windowTitle().toStdString().find("123456"), std::string::npos)
      << view.windowTitle().toStdString();

  // The PIN and the access code go over the line in the clear, but not into the log.
  form->Link().SendWithState("{'c 66 0 4321 ffff'0dh 0ah}", TAnswerHandler::Pin);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->State().LinkState == TLinkState::Ready; }, 5000));
  form->Link().SendWithState("{'c 67 34'0dh 0ah}", TAnswerHandler::AccessCode);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->State().LinkState == TLinkState::Ready; }, 5000));

  // The handset is taken out of the cradle.
  ASSERT_EQ(::kill(form->Simulator().Pid(), SIGUSR1), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->State().LinkState != TLinkState::Ready; }, 5000));
  QTest::qWait(150);
  view.grab().save(shots + "/after_r6.png");
  ASSERT_TRUE(QTest::qWaitFor(idle, 15000)) << form->RichEditDebug->Text();

  // Closing the window says goodbye and ends the log.
  view.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Closed(); }, 15000));
  window.view.reset();
  form.reset();
  std::ifstream in(logName, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string log = read.str();
  for (const char* part : {"Variant, Revision=", "===== PORT opened!", "===== TIMEOUT_PRE!",
                           ">: {'c 34'0dh 0ah}", ">: {'c 66 0 **** ****'0dh 0ah}", ":r 0 **** ****",
                           ":r6\r\n", ">: {'c 4'0dh 0ah}", "closed by user (ButtonCloseClick)!"}) {
    EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
  }
  // The PIN as a word of its own: a time stamp such as "21443210[1]" may hold the same
  // digits inside a longer number.
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = log.find("4321"); at != std::string::npos; at = log.find("4321", at + 1)) {
    const std::size_t end = at + 4;
    const bool alone = (at == 0 || !isHex(log[at - 1])) && (end == log.size() || !isHex(log[end]));
    EXPECT_FALSE(alone) << "the PIN reached the log: "
                        << log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at));
  }
}

// The standard layout filled by the read-all run: a screenshot of every page with the
// handset's values under <build>/screenshots/dialogue/<language>/filled_<page>.png; a changed PIN,
// written with a real click on "Write all", is back after a reconnection.
TEST_F(XvfbDialogue, EveryPageShowsTheHandsetsValuesAndAWrittenValueComesBack) {

  SimulatedWindow window({"SIMULATE=gap", "ADVANCED", ScreenshotLanguage()});
  TFormMain& form = *window.form;
  TQtView& view = *window.view;
  ASSERT_TRUE(form.Simulator().Running()) << form.Simulator().Error();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));
  QTest::qWait(200);
  const auto idle = [&] { return window.Idle(); };

  Click(window, "SpeedButtonStart");
  ASSERT_TRUE(QTest::qWaitFor(idle, 20000)) << form.RichEditDebug->Text();
  QTest::qWait(300);
  auto* tabs = qobject_cast<QTabWidget*>(view.WidgetOf("PageControlMain"));
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    QTest::qWait(100);
    view.grab().save(shots + "/filled_" + tabs->widget(i)->objectName() + ".png");
  }
  EXPECT_EQ(form.EditFirmware->Text(), "G6 04.02 KAVELIN GAP");
  EXPECT_FALSE(form.EditPin->Text().empty());

  // A new PIN, written by "Write all".
  form.EditPin->SetText("4711");
  view.Refresh();
  ASSERT_TRUE(form.ButtonPin_W->Enabled());
  Click(window, "ButtonAll_W");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.ButtonPin_W->Enabled() && idle(); }, 10000))
      << form.RichEditDebug->Text();

  // Disconnect, forget, reconnect: the handset gives it back.
  Click(window, "SpeedButtonStart");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form.State().LinkState == TLinkState::Disconnected; }, 10000));
  form.EditPin->SetText("");
  Click(window, "SpeedButtonStart");
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && !form.EditPin->Text().empty(); }, 20000))
      << form.RichEditDebug->Text();
  EXPECT_EQ(form.EditPin->Text(), "4711");
}

// Presses press in the next question the window asks and records its default button.
// Polls, because the question runs its own event loop.
void AnswerNextQuestion(QMessageBox::StandardButton press, QMessageBox::StandardButton* shownDefault) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, press, shownDefault] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    if (shownDefault && box->defaultButton()) *shownDefault = box->standardButton(box->defaultButton());
    if (QAbstractButton* button = box->button(press)) button->click();
  });
  poll->start(50);
}

// Answers the next file dialog the window opens: records the file name it proposes
// and chooses path. Polls, because the dialog runs its own event loop.
void AnswerNextFileDialog(const QString& path, QString* proposed) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, path, proposed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    if (proposed) *proposed = dialog->selectedFiles().value(0);
    // Typed into the name field, as the technician would.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name) name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  poll->start(50);
}

// The configuration menu through the window: a handset configured and read, saved
// with Ctrl+S and the window's own file dialog, factory-reset, the file loaded with
// Ctrl+K and written with a click on "Write all": the simulated handset's state file
// is back to what it was.
TEST_F(XvfbDialogue, ASavedConfigurationRestoresAFactoryResetHandsetThroughTheWindow) {
  const std::filesystem::path stateFile = dir.Path() / "handset.state";
  TSimulatedHandset handset;
  ASSERT_TRUE(handset.Start(std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim",
                            {"--profile", "vyx", "--state-file", stateFile.string()},
                            "Silabser-sim"))
      << handset.Error();
  SimulatedWindow window({"ADVANCED", "EN"});
  window.dialogs.SetNativeFileDialogs(false);
  TFormMain& form = *window.form;
  TQtView& view = *window.view;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));
  QTest::qWait(200);
  const auto idle = [&] { return window.Idle(); };
  // A shortcut reaches the window that has the keyboard focus (a click on the logo
  // gives it; a text edit would take some Ctrl keys for itself).
  const auto typeShortcut = [&](KeySym key) {
    Click(window, "Image1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isActiveWindow(); }, 5000));
    xtest.TypeWithControl(key);
  };
  Click(window, "SpeedButtonStart");
  ASSERT_TRUE(QTest::qWaitFor(idle, 20000)) << form.RichEditDebug->Text();

  // Configure the handset.
  form.EditAc->SetText("2468");
  form.EditAlarmNr->SetText("0301*5");
  form.ScrollBarLSVol->SetPosition(5);
  form.CheckBoxQuickAlarm->SetChecked(true);
  form.EditRangeAl->SetText("77");
  view.Refresh();
  Click(window, "ButtonAll_W");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.ButtonAc_W->Enabled() && idle(); }, 15000))
      << form.RichEditDebug->Text();
  const std::map<std::string, std::string> configured = ReadSimulatorState(stateFile);
  ASSERT_FALSE(configured.empty());

  // Save with Ctrl+S: the dialog proposes the handset's serial number.
  const QString file = QString::fromStdString((dir.Path() / "ward7.xml").string());
  QString proposed;
  AnswerNextFileDialog(file, &proposed);
  typeShortcut(XK_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 10000))
      << form.SaveDialogConfig->FileName();
  EXPECT_TRUE(proposed.endsWith(QString::fromStdString(
      TConfigFiles::ProposedFileName(form.State().IdentifiedSerialNumber))))
      << proposed.toStdString();

  // The factory reset asks first; Cancel is the default, OK goes ahead.
  QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
  AnswerNextQuestion(QMessageBox::Ok, &shownDefault);
  form.ButtonTagFactoryRes->Click();
  EXPECT_EQ(shownDefault, QMessageBox::Cancel);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Run().ReadAllStep != 0; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor(idle, 20000)) << form.RichEditDebug->Text();
  ASSERT_NE(ReadSimulatorState(stateFile), configured) << "the factory reset changed nothing";

  // Load with Ctrl+K, then write all.
  AnswerNextFileDialog(file, nullptr);
  typeShortcut(XK_k);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.EditAc->Text() == "2468"; }, 10000))
      << form.EditAc->Text() << " " << form.EditStatusBar->Text();
  QTest::qWait(200);
  view.grab().save(shots + "/config_loaded.png");
  Click(window, "ButtonAll_W");
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Run().WriteAllBudget != 0 || !idle(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(idle, 20000)) << form.RichEditDebug->Text();
  EXPECT_EQ(ReadSimulatorState(stateFile), configured);
  view.grab().save(shots + "/config_written.png");
}

// Finds a mapped top-level window of the given class below root.
Window FindWindowOfClass(Display* display, Window root, const char* wanted) {
  Window parent = 0, rootReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint)) {
      const bool match = (hint.res_class && std::string(hint.res_class) == wanted) ||
                         (hint.res_name && std::string(hint.res_name) == wanted);
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      XWindowAttributes attributes{};
      if (match && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (!found) found = FindWindowOfClass(display, children[i], wanted);
  }
  if (children) XFree(children);
  return found;
}

TEST(XvfbWindow, ProgramWindowAppearsCentred) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
  XApplication();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  QProcess program;
  program.setWorkingDirectory(QStringLiteral(KAVO_BINARY_DIR));
  program.start(QStringLiteral(KAVO_PROGRAMMER_EXE), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  Window window = 0;
  for (int i = 0; i < 200 && !window; ++i) {
    QTest::qWait(50);
    window = FindWindowOfClass(display, DefaultRootWindow(display), "kavo-programmer");
  }
  ASSERT_NE(window, 0u) << "no mapped window of class kavo-programmer";
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  EXPECT_EQ(attributes.width, 685);
  EXPECT_GT(attributes.height, 517);  // the client area and the menu bar
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  EXPECT_NEAR(x + attributes.width / 2, screenWidth / 2, 40);
  EXPECT_NEAR(y + attributes.height / 2, screenHeight / 2, 40);
  // The caption from the language file, followed by the application title.
  std::string title;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &items,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  EXPECT_NE(title.find("kavo Programmer App"), std::string::npos) << title;
  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
  XCloseDisplay(display);
}

}  // namespace
