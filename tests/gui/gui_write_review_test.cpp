// Write all in the Qt window, in German and English with the shipped language file:
// the changed editors framed with the handset's value as their tooltip, the list before
// writing (Cancel the default), the summary after the read-back, green and red. The
// dialogue runs on fake time, the handset model answers through the mailbox.
// Screenshots: <build>/screenshots/<code>/write_*.png.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/dialogue_test_support.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"
#include "ui/text_keys.h"

namespace {

class WindowWriteReview : public dialoguetest::DialogueTest,
                          public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    TestApplication();
    reviewWrites_ = true;
    backupFolder_ = (dir_.Path() / "backups").string();
    std::ifstream in(std::string(KAVO_SOURCE_DIR) + "/data/languages.xml", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    languageFile_ = bytes.str();
    Build({"ADVANCED", GetParam()});
    UseHandset("vyx");
    view_ = std::make_unique<TQtView>(*form_, std::vector<std::string>{KAVO_SOURCE_DIR "/data"});
    view_->TimerOf("TimerTick")->blockSignals(true);  // the test ticks, on fake time
    view_->ShowCentred();
    ProcessEvents();
    folder_ = QString::fromStdString(ScreenshotFolder() + "/" + GetParam());
    ASSERT_TRUE(QDir().mkpath(folder_));
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    ProcessEvents();
  }
  void Shot(const char* name) {
    view_->Refresh();
    ProcessEvents();
    EXPECT_TRUE(view_->grab().save(folder_ + "/" + name)) << name;
  }
  QLabel* Status() const { return qobject_cast<QLabel*>(view_->WidgetOf("EditStatusBar")); }
  std::string Text(std::string_view key) const { return form_->Language().Text(key); }

  std::unique_ptr<TQtView> view_;
  QString folder_;
};

TEST_P(WindowWriteReview, MarksListAndSummary) {
  Connect();
  // On the page of the alarms and options (no secret on it, so it may go into the guide).
  form_->PageControlMain->SetActivePage(form_->TabSheetMORVAN);
  const std::string busy = form_->EditBusyNoOne->Text();
  form_->EditBusyNoOne->SetText("0800123");
  form_->CheckBoxQuickAlarm->SetChecked(!form_->CheckBoxQuickAlarm->Checked());
  Tick();
  view_->Refresh();
  auto* edit = qobject_cast<QLineEdit*>(view_->WidgetOf("EditBusyNoOne"));
  ASSERT_NE(edit, nullptr);
  const std::string holds = Text(text_key::labelHandsetHolds);
  EXPECT_EQ(edit->toolTip().toStdString(), holds.substr(0, holds.find("%1")) + (busy.empty() ? "–" : busy));
  EXPECT_FALSE(edit->styleSheet().isEmpty()) << "a marked editor is framed";
  EXPECT_FALSE(view_->WidgetOf("CheckBoxQuickAlarm")->styleSheet().isEmpty());
  auto* unchanged = qobject_cast<QLineEdit*>(view_->WidgetOf("EditBusyNoTwo"));
  EXPECT_TRUE(unchanged->styleSheet().isEmpty());
  Shot("write_marks.png");

  // The list before writing, as the window's dialog shows it: Cancel is the default.
  dialogs_.writeAnswers = {false};
  form_->ButtonAll_W->Click();
  ASSERT_EQ(dialogs_.writeLists.size(), 1u);
  TQtDialogs qtDialogs;
  qtDialogs.SetParentWidget(view_.get());
  bool cancelDefault = false;
  int lines = 0;
  OnNextModal([&](QWidget* modal) {
    auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("WriteListCancel"));
    auto* list = modal->findChild<QListWidget*>(QStringLiteral("WriteListLines"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(list, nullptr);
    cancelDefault = cancel->isDefault();
    lines = list->count();
    EXPECT_TRUE(modal->grab().save(folder_ + "/write_list.png"));
    cancel->click();
  });
  EXPECT_FALSE(qtDialogs.ConfirmWrites(dialogs_.writeLists[0]));
  EXPECT_TRUE(cancelDefault);
  EXPECT_EQ(lines, 2);

  // Write: written, read back, green.
  dialogs_.writeAnswers = {true};
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  view_->Refresh();
  const std::string checked = Text(text_key::labelWrittenChecked);
  EXPECT_EQ(Status()->text().toStdString(), checked.substr(0, checked.find("%1")) + "2" +
                                                checked.substr(checked.find("%1") + 2));
  EXPECT_TRUE(edit->styleSheet().isEmpty()) << "the read-back confirmed it: no mark";
  Shot("write_summary.png");

  // A setting the handset ignores: red, named.
  model_->Faults().ignored_register = 0x2B;
  form_->PageControlMain->SetActivePage(form_->TabSheetReset);
  form_->EditRangeAl->SetText(form_->EditRangeAl->Text() == "30" ? "40" : "30");
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  view_->Refresh();
  EXPECT_NE(Status()->text().toStdString().find(form_->LabelRangeAl->Caption()), std::string::npos);
  Shot("write_summary_differs.png");
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowWriteReview, ::testing::Values("DE", "EN"));

}  // namespace
