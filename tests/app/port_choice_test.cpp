// The port list of the window: the technician's choice in the list or typed by hand is
// selected, kept by the port search, and remembered in the settings file for the next
// start; a remembered port comes before the cradle the search would pick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/form_main.h"
#include "ui/user_settings.h"

namespace {

const char* kTexts =
    "<labelStatus19>Cradle found</labelStatus19><labelStatus20>No cradle</labelStatus20>"
    "<labelStatus21>Plug the cradle in</labelStatus21><labelPortMissing>Plug %1 in</labelPortMissing>"
    "<labelPortTyped>%1 typed</labelPortTyped><labelPortTypedRefused>%1 is no port</labelPortTypedRefused>"
    "<labelPortRemembered>%1 as last time</labelPortRemembered>";

const std::vector<std::string> kTwoCradles = {"ttyS0(serial)", "ttyUSB0(Silabser0, S/N 0001A3, CP2102)",
                                              "ttyUSB1(Silabser1, USB 1-1.2, CP2102)"};

class PortChoice : public ::testing::Test {
protected:
  void SetUp() override { dir_.Write("languages.xml", apptest::LanguageFile({{"DE", kTexts}})); }

  /// A window started with the settings file of the test, showing `ports`.
  std::unique_ptr<TFormMain> Start(const std::vector<std::string>& ports) {
    TFormMain::TStartContext start;
    start.arguments = {"ADVANCED"};
    start.dialogs = &dialogs_;
    start.settingsFile = Settings();
    auto form = std::make_unique<TFormMain>(nullptr, start);
    form->Connection().ListPorts = [ports] { return ports; };
    form->UserShow();
    return form;
  }
  std::string Settings() const { return (dir_.Path() / "config" / "settings.conf").string(); }
  std::string Remembered() const { return ReadUserSetting(Settings(), kPortSetting); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
};

TEST_F(PortChoice, AChoiceInTheListIsRememberedAndComesFirstAtTheNextStart) {
  {
    auto form = Start(kTwoCradles);
    // Nothing remembered: the last cradle of the mode, as before.
    EXPECT_EQ(form->ComboBoxComPort->Text(), kTwoCradles[2]);
    EXPECT_EQ(form->EditStatusBar->Text(), "Cradle found");
    EXPECT_EQ(Remembered(), "");  // the search's own pick is not remembered
    ASSERT_TRUE(form->ComboBoxComPort->UserSelect(1));
    EXPECT_TRUE(form->Run().PortChosen);
    EXPECT_EQ(Remembered(), "ttyUSB0");
    // A refresh keeps the technician's choice.
    form->ButtonCOMRefresh->Click();
    EXPECT_EQ(form->ComboBoxComPort->Text(), kTwoCradles[1]);
  }
  {
    auto form = Start(kTwoCradles);
    EXPECT_EQ(form->ComboBoxComPort->Text(), kTwoCradles[1]);
    EXPECT_EQ(form->EditStatusBar->Text(), "ttyUSB0 as last time");
    EXPECT_TRUE(form->SpeedButtonStart->Enabled());
  }
  {
    // The remembered cradle is not plugged in: the search picks as before.
    auto form = Start({kTwoCradles[2]});
    EXPECT_EQ(form->ComboBoxComPort->Text(), kTwoCradles[2]);
    EXPECT_EQ(form->EditStatusBar->Text(), "Cradle found");
  }
}

TEST_F(PortChoice, APortTypedByHandWhenNoneIsFound) {
  // A device node the test can make: a file stands for it.
  const std::string node = (dir_.Path() / "ttyS4").string();
  std::ofstream(node) << "";
  {
    auto form = Start({});
    ASSERT_EQ(form->ComboBoxComPort->Items(), std::vector<std::string>{"No cradle"});
    EXPECT_EQ(form->EditStatusBar->Text(), "Plug the cradle in");
    EXPECT_TRUE(form->EditPortByHand->Enabled());
    EXPECT_TRUE(form->EditPortByHand->Visible());

    struct Case {
      std::string typed;
      std::string status;
      std::vector<std::string> items;  // the list afterwards
      std::string selected;
      std::string remembered;
    };
    const std::string gone = (dir_.Path() / "ttyUSB9").string();
    const Case cases[] = {
        {"  ", "Plug the cradle in", {"No cradle"}, "", ""},                       // nothing typed
        {"tty(S4)", "tty(S4) is no port", {"No cradle"}, "", ""},                  // refused
        {"ttyS4)", "ttyS4) is no port", {"No cradle"}, "", ""},
        {"  " + node + " ", node + " typed", {node}, node, node},                   // taken, trimmed
        {gone, "Plug " + gone + " in", {node, gone}, gone, gone},                  // taken, not there
        {node, node + " typed", {node, gone}, node, node},                          // chosen again
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      ASSERT_TRUE(form->EditPortByHand->UserSetText(c.typed));
      form->EditPortByHand->UserFinishEditing();
      EXPECT_EQ(form->EditStatusBar->Text(), c.status);
      EXPECT_EQ(form->ComboBoxComPort->Items(), c.items);
      EXPECT_EQ(form->ComboBoxComPort->Text(), c.selected);
      EXPECT_EQ(Remembered(), c.remembered);
    }
    EXPECT_TRUE(form->Run().PortChosen);
    EXPECT_TRUE(form->SpeedButtonStart->Enabled());
    EXPECT_EQ(form->ComboBoxComPort->Font().Color, clWindowText);  // no longer the red "no cradle"
    // The typed ports stay in the list when it is searched again.
    form->ButtonCOMRefresh->Click();
    EXPECT_EQ(form->ComboBoxComPort->Items(), (std::vector<std::string>{node, gone}));
    EXPECT_EQ(form->ComboBoxComPort->Text(), node);
  }
  {
    // The next start: the remembered port is listed and selected while its node exists.
    auto form = Start({});
    EXPECT_EQ(form->ComboBoxComPort->Items(), std::vector<std::string>{node});
    EXPECT_EQ(form->ComboBoxComPort->Text(), node);
    EXPECT_EQ(form->EditStatusBar->Text(), node + " as last time");
  }
  std::filesystem::remove(node);
  {
    auto form = Start({});
    EXPECT_EQ(form->ComboBoxComPort->Items(), std::vector<std::string>{"No cradle"});
  }
}

}  // namespace
