// The port list in the Qt window: cradles shown with what a technician can read on
// them, a port typed into the "port by hand" field joins the list and is selected, and
// the choice comes back at the next start.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/form_main.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"
#include "ui/user_settings.h"

namespace {

const char* kTexts =
    "<labelStatus19>Cradle found</labelStatus19><labelStatus20>No cradle</labelStatus20>"
    "<labelStatus21>Plug the cradle in</labelStatus21><labelPortTyped>%1 typed</labelPortTyped>"
    "<labelPortRemembered>%1 as last time</labelPortRemembered><LabelPortByHand>Port by hand:</LabelPortByHand>";

class PortListWindow : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    dir_.Write("languages.xml", apptest::LanguageFile({{"EN", kTexts}}));
    dialogs_.SetNativeFileDialogs(false);
  }
  void TearDown() override { Close(); }

  void Open(const std::vector<std::string>& ports) {
    Close();
    TFormMain::TStartContext start;
    start.arguments = {"ADVANCED", "EN"};
    start.dialogs = &dialogs_;
    start.settingsFile = (dir_.Path() / "settings.conf").string();
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().ListPorts = [ports] { return ports; };
    view_ = std::make_unique<TQtView>(*form_, std::vector<std::string>{KAVO_SOURCE_DIR "/data"});
    dialogs_.SetParentWidget(view_.get());
    view_->ShowCentred();
    ProcessEvents();
  }
  void Close() {
    dialogs_.SetParentWidget(nullptr);
    view_.reset();
    form_.reset();
    ProcessEvents();
  }
  QComboBox* Combo() const { return qobject_cast<QComboBox*>(view_->WidgetOf("ComboBoxComPort")); }
  QLineEdit* ByHand() const { return qobject_cast<QLineEdit*>(view_->WidgetOf("EditPortByHand")); }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < Combo()->count(); ++i) items.push_back(Combo()->itemText(i).toStdString());
    return items;
  }

  apptest::TempWorkDir dir_;
  TQtDialogs dialogs_;
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<TQtView> view_;
};

TEST_F(PortListWindow, CradlesAreNamedAndAPortTypedByHandIsTakenAndRemembered) {
  const std::vector<std::string> cradles = {"ttyUSB0(Silabser0, S/N 0001A3, CP2102 USB to UART Bridge Controller)",
                                            "ttyUSB1(Silabser1, USB 1-1.2, CP2102 USB to UART Bridge Controller)"};
  Open(cradles);
  ASSERT_NE(Combo(), nullptr);
  ASSERT_NE(ByHand(), nullptr);
  EXPECT_EQ(Items(), cradles);
  EXPECT_EQ(Combo()->currentText().toStdString(), cradles[1]);

  // No cradle found: the technician types the port and presses Enter.
  Open({});
  EXPECT_EQ(Items(), std::vector<std::string>{"No cradle"});
  const std::string node = (dir_.Path() / "ttyS4").string();
  std::ofstream(node) << "";
  ByHand()->setFocus();
  QTest::keyClicks(ByHand(), QString::fromStdString(node));
  QTest::keyClick(ByHand(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Items(), std::vector<std::string>{node});
  EXPECT_EQ(Combo()->currentText().toStdString(), node);
  // No longer the red of "no cradle found".
  EXPECT_EQ(Combo()->palette().color(QPalette::Active, QPalette::Text),
            QApplication::palette().color(QPalette::Active, QPalette::Text));
  EXPECT_EQ(form_->EditStatusBar->Text(), node + " typed");
  EXPECT_EQ(ReadUserSetting((dir_.Path() / "settings.conf").string(), kPortSetting), node);
  const QPixmap shot = view_->grab();
  std::filesystem::create_directories(ScreenshotFolder());
  EXPECT_TRUE(shot.save(QString::fromStdString(ScreenshotFolder() + "/port_by_hand.png")));

  // The next start selects it again, before the cradles the search would pick.
  Open({cradles[0], cradles[1]});
  EXPECT_EQ(Items(), (std::vector<std::string>{cradles[0], cradles[1], node}));
  EXPECT_EQ(Combo()->currentText().toStdString(), node);
  EXPECT_EQ(form_->EditStatusBar->Text(), node + " as last time");
  // The technician picks the first cradle in the list: that is remembered now.
  Combo()->showPopup();
  ProcessEvents();
  QTest::keyClick(Combo()->view(), Qt::Key_Home);
  QTest::keyClick(Combo()->view(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(Combo()->currentText().toStdString(), cradles[0]);
  EXPECT_EQ(ReadUserSetting((dir_.Path() / "settings.conf").string(), kPortSetting), "ttyUSB0");
}

}  // namespace
