// The window's review of write all on fake time, with the simulated handset in the
// process: the marks on the changed editors, the list before writing (Cancel writes
// nothing), the backup before the first write of a connection, the read-back and its
// summary, a setting the handset ignores.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/backup_file.h"
#include "register/register.h"
#include "dialogue/dialogue_test_support.h"
#include "ui/text_keys.h"
#include "ui/user_settings.h"

namespace {

namespace fs = std::filesystem;

std::string ShippedLanguages() {
  std::ifstream in(std::string(KAVO_SOURCE_DIR) + "/data/languages.xml", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class WriteReviewTest : public dialoguetest::DialogueTest {
protected:
  void SetUp() override {
    reviewWrites_ = true;
    backupFolder_ = (dir_.Path() / "backups").string();
    settingsFile_ = (dir_.Path() / "settings.conf").string();
    languageFile_ = ShippedLanguages();
    Build({"ADVANCED", "EN"});
    UseHandset("vyx");
  }

  /// The names of the marked editors, in component order.
  std::vector<std::string> Marked() const {
    std::vector<std::string> names;
    for (TComponent* component : form_->ComponentList()) {
      if (component->IsControl() && static_cast<TControl*>(component)->Marked()) {
        names.push_back(component->Name());
      }
    }
    return names;
  }
  const std::string& Status() const { return form_->EditStatusBar->Text(); }
  std::string Text(std::string_view key) const { return form_->Language().Text(key); }
};

TEST_F(WriteReviewTest, ChangedEditorsAreMarkedWithTheHandsetsValueAndUnmarkedWhenChangedBack) {
  Connect();
  ASSERT_TRUE(form_->WriteReview().HeldKnown());
  EXPECT_EQ(Marked(), std::vector<std::string>{}) << "after the read the window shows the handset";

  const std::string alarm = form_->EditAlarmNr->Text();
  const bool quick = form_->CheckBoxQuickAlarm->Checked();
  form_->EditAlarmNr->SetText("0800123");
  form_->CheckBoxQuickAlarm->SetChecked(!quick);
  Tick();
  EXPECT_EQ(Marked(), (std::vector<std::string>{"EditAlarmNr", "CheckBoxQuickAlarm"}));
  EXPECT_EQ(form_->EditAlarmNr->MarkHint(), "handset: " + (alarm.empty() ? "–" : alarm));
  EXPECT_EQ(form_->CheckBoxQuickAlarm->MarkHint(), std::string("handset: ") + (quick ? "on" : "off"));
  EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled()) << "the write buttons still mark the change";

  // Back to the handset's value: no longer marked, though its write button stays on.
  form_->EditAlarmNr->SetText(alarm);
  Tick();
  EXPECT_EQ(Marked(), (std::vector<std::string>{"CheckBoxQuickAlarm"}));

  // A single write of the options: the handset holds it now, no mark.
  form_->ButtonOptionsMorvan_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(Marked(), std::vector<std::string>{});

  // The handset leaves: nothing is known of what it holds.
  form_->EditPin->SetText("4321");
  Tick();
  EXPECT_EQ(Marked(), (std::vector<std::string>{"EditPin"}));
  EXPECT_EQ(form_->EditPin->MarkHint(), "handset: " + std::string(4, '*')) << "the PIN is masked";
  Answer("r6\r\n");
  Tick(2);
  EXPECT_EQ(Marked(), std::vector<std::string>{});
}

TEST_F(WriteReviewTest, TheListShowsExactlyTheChangedSettingsAndCancelWritesNothing) {
  Connect();
  const std::string alarm = form_->EditAlarmNr->Text();
  const std::string lsvol = form_->EditLsVol->Text();
  const std::string pinRead(form_->EditPin->Text().size(), '*');
  form_->EditAlarmNr->SetText("0800123");
  form_->EditLsVol->SetText(lsvol == "5" ? "6" : "5");
  form_->EditPin->SetText("9876");
  Tick();
  dialogs_.writeAnswers = {false};
  const std::size_t sentBefore = commands_.size();
  form_->ButtonAll_W->Click();
  ASSERT_EQ(dialogs_.writeLists.size(), 1u);
  const IDialogs::TWriteList& list = dialogs_.writeLists[0];
  EXPECT_EQ(list.question, Text(text_key::labelWriteListQuestion));
  EXPECT_EQ(list.writeCaption, "Write");
  EXPECT_EQ(list.cancelCaption, "Cancel");
  EXPECT_EQ(list.lines, (std::vector<std::string>{
                            "PIN: " + pinRead + " → ****",
                            "Loudspeaker volume: " + lsvol + " → " + form_->EditLsVol->Text(),
                            "Alarm number: " + (alarm.empty() ? "–" : alarm) + " → 0800123"}))
      << "in the order of the configuration file, the PIN masked";

  // Cancel: nothing is sent, the edits and their marks stay.
  Tick(3);
  for (std::size_t i = sentBefore; i < commands_.size(); ++i) EXPECT_EQ(commands_[i], "");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(form_->Run().Phase(), TRunPhase::None);
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0800123");
  EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled());
  EXPECT_EQ(Marked(), (std::vector<std::string>{"EditAlarmNr", "EditPin", "EditLsVol"}));
  EXPECT_EQ(Files(backupFolder_), std::vector<std::string>{}) << "no backup without a write";
  EXPECT_EQ(Status(), Text(text_key::labelWriteCancelled));
}

TEST_F(WriteReviewTest, WriteAllReadsBackCountsTheSettingsAndKeepsOneOwnerOnlyBackup) {
  Connect();
  const std::string alarmBefore = form_->EditAlarmNr->Text();
  form_->EditAlarmNr->SetText("0800123");
  form_->CheckBoxQuickAlarm->SetChecked(!form_->CheckBoxQuickAlarm->Checked());
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(dialogs_.writeLists.size(), 1u);
  EXPECT_EQ(Status(), "Written and checked: 2 settings");
  EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
  EXPECT_EQ(Marked(), std::vector<std::string>{});
  EXPECT_NE(TraceText().find("c 6a"), std::string::npos) << "the alarm number was read back";
  EXPECT_NE(TraceText().find("write all: read back, 2 setting(s) written and checked"), std::string::npos);

  // The backup: one file, owner-only, with the handset's values before the write.
  std::vector<std::string> files = Files(backupFolder_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("config_", 0), 0u);
  const fs::path backup = fs::path(backupFolder_) / files[0];
  struct stat info {};
  ASSERT_EQ(::stat(backup.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(backup);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<alarmnr value=\"" + alarmBefore + "\""), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("0800123"), std::string::npos) << "the backup holds the handset's value";

  // A second write of the same connection keeps no second backup.
  form_->EditAlarmNr->SetText("0800456");
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(Status(), "Written and checked: 1 settings");
  EXPECT_EQ(Files(backupFolder_).size(), 1u);

  // The handset leaves and a handset is connected again (the window does it by
  // itself): a new connection keeps a backup of its own, beside the first.
  Answer("r6\r\n");
  Tick();
  UseHandset("vyx");
  bool readAgain = false;
  for (int tick = 0; tick < 400 && !readAgain; ++tick) {
    Step();
    readAgain = form_->State().LinkState == TLinkState::Ready && form_->Run().ReadAllStep == 0 &&
                commands_.back().empty() && form_->WriteReview().HeldKnown();
  }
  ASSERT_TRUE(readAgain) << TraceText();
  form_->EditAlarmNr->SetText("0800789");
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(Status(), "Written and checked: 1 settings");
  files = Files(backupFolder_);
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(form_->WriteReview().Backups().size(), 2u);
}

// The name of a backup is never taken twice: the same handset again gets "_2", "_3".
TEST(BackupFile, NamesAreTakenOnceOwnerOnlyAndNamedAfterTheFullSerialNumber) {
  apptest::TempWorkDir dir;
  EXPECT_EQ(backup_file::Name("003162 123456", 123456), "config_003162123456.xml");
  std::string error;
  const std::string folder = dir.Path().string();
  const std::string first = backup_file::Reserve(folder, "config_1.xml", error);
  const std::string second = backup_file::Reserve(folder, "config_1.xml", error);
  const std::string third = backup_file::Reserve(folder, "config_1.xml", error);
  EXPECT_EQ(fs::path(first).filename(), "config_1.xml");
  EXPECT_EQ(fs::path(second).filename(), "config_1_2.xml");
  EXPECT_EQ(fs::path(third).filename(), "config_1_3.xml");
  struct stat info {};
  ASSERT_EQ(::stat(second.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(backup_file::Reserve(folder + "/missing", "config_1.xml", error), "");
  EXPECT_NE(error.find("missing"), std::string::npos);
  // A name without digits falls back to the window's proposal.
  EXPECT_EQ(backup_file::Name("", 42), "config_0000042.xml");
}

TEST_F(WriteReviewTest, WithoutABackupNothingIsWritten) {
  // The backup folder cannot be made: a file stands where its parent should be.
  dir_.Write("not-a-folder", "x");
  backupFolder_ = (dir_.Path() / "not-a-folder" / "backups").string();
  Build({"ADVANCED", "EN"});
  UseHandset("vyx");
  Connect();
  form_->EditAlarmNr->SetText("0800123");
  Tick();
  const std::size_t sentBefore = commands_.size();
  form_->ButtonAll_W->Click();
  Tick(3);
  for (std::size_t i = sentBefore; i < commands_.size(); ++i) EXPECT_EQ(commands_[i], "");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(Status().rfind("No backup could be kept, nothing written: ", 0), 0u) << Status();
  EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled()) << "the edit is still to be written";
  EXPECT_TRUE(form_->EditAlarmNr->Marked());
}

// The handset register the settings file names cannot be opened (a file stands where
// its folder should be): the window says so at the start, in the status line and the
// trace. Without "require_register" it programs all the same; with it, write all is
// refused and nothing is sent.
TEST_F(WriteReviewTest, ARegisterThatCannotBeOpenedIsToldAndStopsWriteAllOnlyWhenRequired) {
  dir_.Write("not-a-folder", "x");
  for (const bool require : {false, true}) {
    WriteUserSetting(settingsFile_, "register", (dir_.Path() / "not-a-folder" / "r.sqlite3").string());
    WriteUserSetting(settingsFile_, "require_register", require ? "on" : "off");
    recordOperations_ = true;
    Build({"ADVANCED", "EN"});
    UseHandset("vyx");
    const std::string& failed = Text(text_key::labelRegisterFailed);
    EXPECT_EQ(Status().rfind(failed.substr(0, failed.find("%1")), 0), 0u) << Status();
    EXPECT_NE(TraceText().find("handset register " + (dir_.Path() / "not-a-folder").string()), std::string::npos)
        << TraceText();
    Connect();
    form_->EditAlarmNr->SetText(require ? "0800124" : "0800123");
    Tick();
    form_->ButtonAll_W->Click();
    if (require) {
      Tick(3);
      EXPECT_EQ(Sent(), "") << "nothing written";
      EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
      EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled()) << "the edit is still to be written";
      EXPECT_NE(TraceText().find("write all: refused, the register is required"), std::string::npos);
    } else {
      ASSERT_GT(Settle(), 0);
      EXPECT_EQ(form_->EditAlarmNr->Text(), "0800123") << "written and read back";
      EXPECT_FALSE(form_->ButtonAlarmNr_W->Enabled());
    }
  }
}

// The handset register keeps the connection's read and each confirmed reset (the
// handset's restart, a factory reset), with the handset as it was before the reset
// (what the editors showed, not the defaults a factory reset puts into them) and the
// command sent.
TEST_F(WriteReviewTest, AResetIsRecordedWithTheHandsetAsItWasBefore) {
  struct Case {
    const char* name;
    TButton* TMainControls::*button;
    handset_register::TOperationKind kind;
    const char* command;
  };
  const Case cases[] = {
      {"restart", &TMainControls::ButtonTagRes, handset_register::TOperationKind::Reset, "c 126 1 0 0"},
      {"factory complete", &TMainControls::ButtonTAGFactoryCompleteRes,
       handset_register::TOperationKind::FactoryReset, "c 126 d 2 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    dialogs_.confirmations.clear();
    std::string error;
    const std::string file = (dir_.Path() / (std::string(c.name) + ".sqlite3")).string();
    auto reg = handset_register::Open(file, error);
    ASSERT_TRUE(reg) << error;
    handset_register::IRegister* view = reg.get();
    form_->History().Use(std::move(reg));
    Connect("1E240");  // the model handset's own serial number
    const std::string serial = form_->EditSerialNumber->Text() + " " + form_->EditIPEICs->Text();
    const std::string alarm = form_->EditAlarmNr->Text();
    ASSERT_FALSE(alarm.empty());
    (static_cast<TMainControls&>(*form_).*c.button)->Click();
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    std::vector<handset_register::TOperation> operations;
    ASSERT_TRUE(view->History(serial, 10, operations, error)) << error;
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[1].kind, handset_register::TOperationKind::Read);
    EXPECT_EQ(operations[0].kind, c.kind);
    EXPECT_EQ(operations[0].templateName, c.command);
    std::optional<handset_register::TOperation> reset;
    ASSERT_TRUE(view->Operation(operations[0].id, reset, error)) << error;
    EXPECT_NE(reset->beforeDocument.find("<alarmnr value=\"" + alarm + "\"/>"), std::string::npos)
        << reset->beforeDocument;
  }
}

TEST_F(WriteReviewTest, ASettingTheHandsetIgnoresIsNamedRedAndTheTraceHoldsTheDetails) {
  Connect();
  model_->Faults().ignored_register = 0x2B;  // the range register
  const std::string range = form_->EditRangeAl->Text();
  form_->EditRangeAl->SetText(range == "30" ? "40" : "30");
  form_->EditAlarmNr->SetText("0800123");
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  // The range register was not taken: its settings are named, the alarm number is not.
  EXPECT_EQ(Status().rfind("The handset holds other values than written: ", 0), 0u) << Status();
  EXPECT_NE(Status().find("Threshold"), std::string::npos) << Status();
  EXPECT_EQ(Status().find("Alarm number"), std::string::npos) << Status();
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0800123");
  EXPECT_EQ(form_->EditRangeAl->Text(), range) << "the window shows what the handset holds";
  EXPECT_NE(TraceText().find("(rangeal): wrote "), std::string::npos) << TraceText();
}

TEST_F(WriteReviewTest, ThePreferenceTurnsTheListOffAndIsRemembered) {
  ASSERT_TRUE(form_->AenderungenZeigen->Checked()) << "the list is on by default";
  ASSERT_TRUE(form_->AenderungenZeigen->Visible());
  ASSERT_TRUE(form_->AenderungenZeigen->UserClick());
  EXPECT_FALSE(form_->AenderungenZeigen->Checked());
  EXPECT_EQ(ReadUserSetting(settingsFile_, "write_list"), "off");

  Build({"ADVANCED", "EN"});
  EXPECT_FALSE(form_->AenderungenZeigen->Checked()) << "remembered for the next start";
  Connect();
  form_->EditAlarmNr->SetText("0800123");
  Tick();
  form_->ButtonAll_W->Click();
  ASSERT_GT(Settle(), 0);
  EXPECT_EQ(dialogs_.writeLists.size(), 0u) << "no list for roll-outs";
  EXPECT_EQ(Status(), "Written and checked: 1 settings");

  // The File menu opens the backup folder (made for the owner alone).
  form_->BackupOrdner->Click();
  EXPECT_EQ(dialogs_.foldersOpened, std::vector<std::string>{backupFolder_});
  EXPECT_EQ(fs::status(backupFolder_).permissions() & fs::perms::all, fs::perms::owner_all);
}

// The Vyx layout marks its own editors; a language switch keeps the marks and speaks
// the new language.
TEST_F(WriteReviewTest, TheVyxLayoutMarksItsEditorsAndALanguageSwitchKeepsThem) {
  Build({"EN"});
  UseHandset("vyx");
  Connect();
  const std::string busy = form_->EditBusyNoOneVyx->Text();
  form_->EditBusyNoOneVyx->SetText("0800123");
  Tick();
  EXPECT_EQ(Marked(), std::vector<std::string>{"EditBusyNoOneVyx"});
  EXPECT_EQ(form_->EditBusyNoOneVyx->MarkHint(), "handset: " + (busy.empty() ? "–" : busy));
  ASSERT_TRUE(form_->Deutsch1->UserClick());
  Tick();
  EXPECT_EQ(Marked(), std::vector<std::string>{"EditBusyNoOneVyx"});
  EXPECT_EQ(form_->EditBusyNoOneVyx->MarkHint(), "Handgerät: " + (busy.empty() ? "–" : busy));
}

// The marks and the texts in every language: the tooltip's word and the list's names
// come from the catalogue.
TEST_F(WriteReviewTest, MarksAndListSpeakEveryLanguage) {
  for (const char* code : {"DE", "EN", "RU", "SP", "F", "I"}) {
    SCOPED_TRACE(code);
    Build({"ADVANCED", code});
    UseHandset("vyx");
    Connect();
    form_->EditAlarmNr->SetText("0800123");
    Tick();
    const std::string holds = Text(text_key::labelHandsetHolds);
    ASSERT_FALSE(holds.empty());
    ASSERT_NE(holds.find("%1"), std::string::npos);
    EXPECT_TRUE(form_->EditAlarmNr->Marked());
    EXPECT_EQ(form_->EditAlarmNr->MarkHint().substr(0, holds.find("%1")), holds.substr(0, holds.find("%1")));
    dialogs_.writeAnswers = {false};
    dialogs_.writeLists.clear();
    form_->ButtonAll_W->Click();
    ASSERT_EQ(dialogs_.writeLists.size(), 1u);
    ASSERT_EQ(dialogs_.writeLists[0].lines.size(), 1u);
    EXPECT_EQ(dialogs_.writeLists[0].lines[0].rfind(form_->LabelAlarmNr->Caption(), 0), 0u)
        << dialogs_.writeLists[0].lines[0];
    EXPECT_FALSE(dialogs_.writeLists[0].writeCaption.empty());
    form_.reset();
  }
}

}  // namespace

namespace {

// Each setting's write marker is the write button its editor sets: a change of the
// editor (by program, as an answer or a file would make it) enables exactly that button,
// in both layouts. Values that an editor takes in every state: a table of the few that
// need their own.
TEST_F(WriteReviewTest, EachSettingsMarkerIsTheButtonItsEditorEnables) {
  for (const bool vyx : {false, true}) {
    SCOPED_TRACE(vyx ? "Vyx layout" : "standard layout");
    Build(vyx ? std::vector<std::string>{"EN"} : std::vector<std::string>{"ADVANCED", "EN"});
    UseHandset("vyx");
    Connect();
    std::size_t checked = 0;
    std::size_t withoutHandler = 0;
    for (const TWriteReview::TSetting& setting : form_->WriteReview().Settings()) {
      SCOPED_TRACE(setting.element + " " + setting.editor->Name());
      ASSERT_FALSE(setting.writeButton->Enabled()) << "after a read nothing is marked";
      switch (setting.editor->Kind()) {
        case TComponentKind::Edit: {
          auto* edit = static_cast<TEdit*>(setting.editor);
          // A display without change handling (the Vyx page's phrase) marks nothing.
          if (!edit->OnChange) {
            ++withoutHandler;
            continue;
          }
          const std::string next = setting.element == "phrase" ? (edit->Text() == "123" ? "124" : "123")
                                   : setting.element == "pin" ? (edit->Text() == "1234" ? "4321" : "1234")
                                   : setting.element == "feature_package" ? "7FDF"
                                   : edit->Text() == "2" ? "3" : "2";
          edit->SetText(next);
          break;
        }
        case TComponentKind::CheckBox: {
          auto* box = static_cast<TCheckBox*>(setting.editor);
          // The microphone's automatic gain is shown only: it has no click handling and
          // marks nothing (write all writes it with the audio register as read).
          if (!box->OnClick) {
            ++withoutHandler;
            continue;
          }
          box->SetChecked(!box->Checked());
          break;
        }
        case TComponentKind::RadioButton: {
          auto* radio = static_cast<TRadioButton*>(setting.editor);
          if (radio->Checked()) continue;  // unchecking by program runs nothing
          radio->SetChecked(true);
          break;
        }
        case TComponentKind::ComboBox: {
          auto* list = static_cast<TComboBox*>(setting.editor);
          // As the technician's choice does (the page may be hidden in this layout).
          list->SetItemIndex(list->ItemIndex() == 1 ? 2 : 1);
          ASSERT_TRUE(list->OnChange);
          list->OnChange(list);
          break;
        }
        default:
          FAIL() << "no editor kind for " << setting.editor->Name();
      }
      EXPECT_TRUE(setting.writeButton->Enabled()) << setting.writeButton->Name();
      ++checked;
      // Everything read again: no marker left.
      form_->ButtonAll_R->Click();
      ASSERT_GT(Settle(), 0);
    }
    EXPECT_GT(checked, vyx ? 40u : 50u);
    EXPECT_LE(withoutHandler, 2u);
  }
}

}  // namespace

namespace {

// Unwritten changes and the handset's return ("r6", then the window connects again by
// itself): the same handset asks keep or take; another handset, or no changes, asks
// nothing and shows the handset's own values.
class HandsetReturnTest : public WriteReviewTest {
protected:
  /// Connects with the serial number the simulated handset names when it comes back.
  void ConnectToModel() {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%05X", static_cast<unsigned>(model_->SerialNumber()));
    Connect(hex);
  }
  /// The handset leaves the cradle (another one goes in when `nextSerial` is not 0) and
  /// the window runs until the read-all of the new connection has ended. Returns the
  /// simulated handset's state version right after the handset was put in.
  std::uint64_t LeaveAndComeBack(std::uint32_t nextSerial) {
    if (nextSerial != 0) model_->SetHandsetSequence({model_->SerialNumber(), nextSerial});
    for (const kavo::sim::Emission& out : model_->TakeOutOfCradle()) Answer(out.bytes);
    const std::uint64_t version = model_->StateVersion();
    Tick();
    EXPECT_FALSE(form_->WriteReview().HeldKnown()) << "the handset has left";
    bool readAgain = false;
    for (int tick = 0; tick < 400 && !readAgain; ++tick) {
      Step();
      readAgain = form_->State().LinkState == TLinkState::Ready && form_->Run().ReadAllStep == 0 &&
                  commands_.back().empty() && form_->WriteReview().HeldKnown();
    }
    EXPECT_TRUE(readAgain) << TraceText();
    EXPECT_GT(Settle(), 0);
    return version;
  }
};

TEST_F(HandsetReturnTest, TheSameHandsetBackAsksAndKeepWritesTheChangesToIt) {
  ConnectToModel();
  const long serial = form_->State().IdentifiedSerialNumber;
  const bool quick = form_->CheckBoxQuickAlarm->Checked();
  form_->EditAlarmNr->SetText("0800123");
  form_->CheckBoxQuickAlarm->SetChecked(!quick);
  form_->EditPin->SetText("9876");
  Tick();
  dialogs_.confirmAnswers = {true};  // keep
  LeaveAndComeBack(0);
  EXPECT_EQ(form_->State().IdentifiedSerialNumber, serial);

  ASSERT_EQ(dialogs_.confirmations.size(), 1u) << TraceText();
  const TQuestion& question = dialogs_.confirmations[0];
  EXPECT_NE(question.text.find("The handset "), std::string::npos) << question.text;
  EXPECT_NE(question.text.find("3 unwritten changes"), std::string::npos) << question.text;
  EXPECT_NE(question.text.find(form_->EditSerialNumberVyx->Text()), std::string::npos) << question.text;
  EXPECT_EQ(question.text.find("9876"), std::string::npos) << "the PIN is never shown";
  EXPECT_EQ(question.okCaption, Text(text_key::labelKeepEditsKeep));
  EXPECT_EQ(question.cancelCaption, Text(text_key::labelKeepEditsTake));

  // Keep: the changes went back into their editors and write all wrote them (its list
  // first), read back and checked: the handset holds them, nothing is marked any more.
  ASSERT_EQ(dialogs_.writeLists.size(), 1u);
  EXPECT_EQ(dialogs_.writeLists[0].lines.size(), 3u);
  const std::vector<std::string>& lines = dialogs_.writeLists[0].lines;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Alarm number: ", 0) == 0 && line.find(" → 0800123") != std::string::npos;
  }));
  EXPECT_EQ(model_->State().alarm_number.rfind("C0800123", 0), 0u) << model_->State().alarm_number;
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0800123");
  EXPECT_EQ(form_->CheckBoxQuickAlarm->Checked(), !quick);
  EXPECT_EQ(form_->EditPin->Text(), "9876");
  EXPECT_EQ(Status(), "Written and checked: 3 settings") << TraceText();
  EXPECT_EQ(Marked(), std::vector<std::string>{});
  EXPECT_FALSE(form_->ButtonAlarmNr_W->Enabled());
  EXPECT_EQ(form_->WriteReview().KeptCount(), 0u);
}

TEST_F(HandsetReturnTest, TakeShowsTheHandsetsValuesAndWritesNothing) {
  ConnectToModel();
  const std::string alarm = form_->EditAlarmNr->Text();
  const bool quick = form_->CheckBoxQuickAlarm->Checked();
  form_->EditAlarmNr->SetText("0800123");
  form_->CheckBoxQuickAlarm->SetChecked(!quick);
  Tick();
  dialogs_.confirmAnswers = {false};  // take the handset's values
  const std::uint64_t version = LeaveAndComeBack(0);
  ASSERT_EQ(dialogs_.confirmations.size(), 1u) << TraceText();
  EXPECT_NE(dialogs_.confirmations[0].text.find("2 unwritten changes"), std::string::npos);

  EXPECT_EQ(model_->StateVersion(), version) << "nothing was written\n" << TraceText();
  EXPECT_EQ(dialogs_.writeLists.size(), 0u);
  EXPECT_EQ(form_->EditAlarmNr->Text(), alarm);
  EXPECT_EQ(form_->CheckBoxQuickAlarm->Checked(), quick);
  EXPECT_EQ(Marked(), std::vector<std::string>{});
  EXPECT_FALSE(form_->ButtonAlarmNr_W->Enabled());
  EXPECT_EQ(form_->WriteReview().KeptCount(), 0u);

  // Taken is taken: the next return of the handset asks nothing.
  LeaveAndComeBack(0);
  EXPECT_EQ(dialogs_.confirmations.size(), 1u);
}

// The question in every language: the serial number and the count have their places,
// the two buttons their own words.
TEST_F(HandsetReturnTest, TheQuestionSpeaksEveryLanguage) {
  for (const char* code : {"DE", "EN", "RU", "SP", "F", "I"}) {
    SCOPED_TRACE(code);
    Build({"ADVANCED", code});
    const std::string question = Text(text_key::labelKeepEdits);
    EXPECT_NE(question.find("%1"), std::string::npos) << question;
    EXPECT_NE(question.find("%2"), std::string::npos) << question;
    const std::string keep = Text(text_key::labelKeepEditsKeep);
    const std::string take = Text(text_key::labelKeepEditsTake);
    EXPECT_FALSE(keep.empty());
    EXPECT_FALSE(take.empty());
    EXPECT_NE(keep, take);
    form_.reset();
  }
}

// No question: another handset (it shows its own values, the changes are dropped),
// or the same handset without changes.
TEST_F(HandsetReturnTest, AnotherHandsetOrNoChangesAskNothing) {
  struct Case {
    const char* name;
    bool edit;
    std::uint32_t nextSerial;  // 0: the same handset
  };
  for (const Case& c : {Case{"another handset", true, 0x12345}, Case{"no changes", false, 0}}) {
    SCOPED_TRACE(c.name);
    Build({"ADVANCED", "EN"});
    UseHandset("vyx");
    dialogs_.confirmations.clear();
    dialogs_.writeLists.clear();
    ConnectToModel();
    const long serial = form_->State().IdentifiedSerialNumber;
    const std::string alarm = form_->EditAlarmNr->Text();
    const std::string edited = alarm == "0800123" ? "0800124" : "0800123";
    if (c.edit) form_->EditAlarmNr->SetText(edited);
    Tick();
    const std::uint64_t version = LeaveAndComeBack(c.nextSerial);
    EXPECT_EQ(form_->State().IdentifiedSerialNumber, c.nextSerial ? long{c.nextSerial} : serial);
    EXPECT_EQ(dialogs_.confirmations.size(), 0u) << TraceText();
    EXPECT_EQ(dialogs_.writeLists.size(), 0u);
    EXPECT_EQ(model_->StateVersion(), version) << "nothing was written";
    const std::string& held = model_->State().alarm_number;
    EXPECT_EQ(held.rfind("C" + form_->EditAlarmNr->Text(), 0), 0u)
        << "the editor shows the handset's value: " << form_->EditAlarmNr->Text() << " / " << held;
    EXPECT_NE(form_->EditAlarmNr->Text(), edited);
    EXPECT_EQ(TraceText().find("unwritten changes dropped (another handset)") != std::string::npos,
              c.nextSerial != 0);
    EXPECT_EQ(Marked(), std::vector<std::string>{});
    EXPECT_EQ(form_->WriteReview().KeptCount(), 0u);
    form_.reset();
  }
}

}  // namespace
