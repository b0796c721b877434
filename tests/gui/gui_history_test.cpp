// The handset register in the Qt window, in German and English with the shipped
// language file: the connection's read and each write all with its read-back are
// recorded; File > Verlauf lists the handset's operations, newest first, and "restore
// this configuration" puts the chosen one into the editors as unwritten changes, which
// write all's list shows and writes, read back and records like any other write.
// Screenshot: <build>/screenshots/<code>/history.png.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/dialogue_test_support.h"
#include "gui-qt/qt_dialogs.h"
#include "gui-qt/qt_view.h"
#include "gui_support.h"
#include "register/register.h"
#include "ui/text_keys.h"

namespace {

class WindowHistory : public dialoguetest::DialogueTest,
                      public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    TestApplication();
    reviewWrites_ = true;
    std::ifstream in(std::string(KAVO_SOURCE_DIR) + "/data/languages.xml", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    languageFile_ = bytes.str();
    Build({"ADVANCED", GetParam()});
    UseHandset("vyx");
    std::string error;
    auto reg = handset_register::Open((dir_.Path() / "register.sqlite3").string(), error);
    ASSERT_TRUE(reg) << error;
    form_->History().Use(std::move(reg));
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
  std::string Text(std::string_view key) const { return form_->Language().Text(key); }
  /// Changes the first busy number and writes all; the list is answered Write.
  void WriteBusyNumber(const std::string& number) {
    form_->EditBusyNoOne->SetText(number);
    Tick();
    dialogs_.writeAnswers = {true};
    form_->ButtonAll_W->Click();
    ASSERT_GT(Settle(), 0);
    ASSERT_EQ(form_->EditBusyNoOne->Text(), number) << "read back";
  }
  std::vector<handset_register::TOperation> History() {
    std::vector<handset_register::TOperation> operations;
    std::string error, serial = form_->EditSerialNumber->Text() + " " + form_->EditIPEICs->Text();
    EXPECT_TRUE(form_->History().Register()->History(serial, 100, operations, error)) << error;
    return operations;
  }

  std::unique_ptr<TQtView> view_;
  QString folder_;
};

TEST_P(WindowHistory, RecordsAndRestoresAChosenConfigurationAsUnwrittenChanges) {
  ASSERT_TRUE(form_->Verlauf->Visible());
  Connect("1E240");  // the model handset's own serial number, 123456
  form_->PageControlMain->SetActivePage(form_->TabSheetMORVAN);
  WriteBusyNumber("0800123");
  WriteBusyNumber("0800999");

  // The register: the connection's read, then the two writes, newest first, each with
  // the handset before and after and the setting it changed.
  std::vector<handset_register::TOperation> recorded = History();
  std::string kinds;
  for (const auto& o : recorded) kinds += std::string(handset_register::OperationKindName(o.kind)) + " " + o.result + "; ";
  std::vector<handset_register::THandset> seen;
  std::string error;
  form_->History().Register()->Handsets(10, seen, error);
  for (const auto& h : seen) kinds += "[" + h.serial + "] " + std::to_string(h.operations);
  ASSERT_EQ(recorded.size(), 3u) << kinds;
  EXPECT_EQ(recorded[2].kind, handset_register::TOperationKind::Read);
  EXPECT_EQ(recorded[1].kind, handset_register::TOperationKind::Write);
  EXPECT_EQ(recorded[0].kind, handset_register::TOperationKind::Write);
  EXPECT_EQ(recorded[0].result, "ok");
  ASSERT_EQ(recorded[0].differences.size(), 1u);
  EXPECT_EQ(recorded[0].differences[0].before, "0800123");
  EXPECT_EQ(recorded[0].differences[0].after, "0800999");

  // Verlauf: the three operations; the first write chosen.
  dialogs_.historyAnswers = {1};
  form_->Verlauf->Click();
  ASSERT_EQ(dialogs_.historyLists.size(), 1u);
  const IDialogs::THistoryList& list = dialogs_.historyLists[0];
  ASSERT_EQ(list.lines.size(), 3u);
  // Kind and result in the window's language ("Schreiben  OK", "write  ok").
  const std::string ok = Text(text_key::labelResultOk);
  EXPECT_NE(list.lines[0].find(Text(text_key::labelKindWrite) + "  " + ok), std::string::npos) << list.lines[0];
  EXPECT_NE(list.lines[1].find("0800123"), std::string::npos) << list.lines[1];
  EXPECT_NE(list.lines[2].find(Text(text_key::labelKindRead) + "  " + ok), std::string::npos) << list.lines[2];
  EXPECT_EQ(list.restoreCaption, Text(text_key::labelHistoryRestore));

  // Loaded, not written: the editor shows it, marked; the handset still holds the other.
  Tick();
  EXPECT_EQ(form_->EditBusyNoOne->Text(), "0800123");
  EXPECT_EQ(History().size(), 3u) << "a load writes nothing";
  const std::vector<std::string> pending = form_->WriteReview().PendingLines();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_NE(pending[0].find("0800999 → 0800123"), std::string::npos) << pending[0];

  // The list as the window shows it: Close is the default, the newest chosen.
  TQtDialogs qtDialogs;
  qtDialogs.SetParentWidget(view_.get());
  bool closeDefault = false;
  int shown = 0;
  OnNextModal([&](QWidget* modal) {
    auto* close = modal->findChild<QPushButton*>(QStringLiteral("HistoryClose"));
    auto* lines = modal->findChild<QListWidget*>(QStringLiteral("HistoryLines"));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(lines, nullptr);
    closeDefault = close->isDefault();
    shown = lines->count();
    EXPECT_EQ(lines->currentRow(), 0);
    EXPECT_TRUE(modal->grab().save(folder_ + "/history.png"));
    close->click();
  });
  EXPECT_EQ(qtDialogs.ChooseFromHistory(list), -1);
  EXPECT_TRUE(closeDefault);
  EXPECT_EQ(shown, 3);

  // Write all writes it, reads it back, and records the write.
  dialogs_.writeAnswers = {true};
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(form_->EditBusyNoOne->Text(), "0800123");
  recorded = History();
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].kind, handset_register::TOperationKind::Write);
  std::optional<handset_register::TOperation> restored, chosen;
  ASSERT_TRUE(form_->History().Register()->Operation(recorded[0].id, restored, error)) << error;
  ASSERT_TRUE(form_->History().Register()->Operation(recorded[2].id, chosen, error)) << error;
  EXPECT_EQ(restored->afterDocument, chosen->afterDocument) << "the handset holds the chosen configuration again";
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowHistory, ::testing::Values("DE", "EN"));

}  // namespace
