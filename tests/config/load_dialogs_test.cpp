// Load and template from the File menu: two dialogs, each opening where its own last
// file was and proposing it, in this window and at the next start (the per-user
// settings file); the status line and the window's title say which file the editors
// now show, until a layout reset empties them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "config/config_files.h"
#include "ui/user_settings.h"

namespace {

const char* kLanguageTexts[][2] = {
    {"DE",
     "<labelTitel>Programmierer</labelTitel><labelConfigLoaded>Geladen: %1</labelConfigLoaded>"
     "<labelTemplateApplied>Vorlage: %1</labelTemplateApplied>"},
    {"EN",
     "<labelTitel>Programmer</labelTitel><labelConfigLoaded>Loaded: %1</labelConfigLoaded>"
     "<labelTemplateApplied>Template: %1</labelTemplateApplied>"},
};

class LoadDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<std::pair<std::string, std::string>> languages;
    for (const auto& entry : kLanguageTexts) languages.emplace_back(entry[0], entry[1]);
    dir_.Write("languages.xml", apptest::LanguageFile(languages));
    settings_ = (dir_.Path() / "config" / "settings.conf").string();
    Start();
  }
  /// A new window (a new start of the program) on the same settings file.
  void Start() {
    form_.reset();
    TFormMain::TStartContext start;
    start.arguments = {"ADVANCED", "DE"};
    start.dialogs = &dialogs_;
    start.settingsFile = settings_;
    form_ = std::make_unique<TFormMain>(nullptr, start);
  }
  /// A configuration file with this alarm number, in folder (made if need be).
  std::string ConfigFile(const std::string& folder, const std::string& name,
                         const std::string& alarm) {
    const std::string relative = folder + "/" + name;
    dir_.Write(relative, "<?xml version=\"1.0\"?>\n<wurzelKAVELIN><alarmnr value=\"" + alarm +
                             "\"/></wurzelKAVELIN>\n");
    return (dir_.Path() / relative).lexically_normal().string();
  }
  std::string Folder(const std::string& folder) const {
    return (dir_.Path() / folder).lexically_normal().string();
  }
  /// Clicks the menu item; the dialog answers file (or is cancelled).
  void Choose(TMenuItem* item, std::optional<std::string> file) {
    dialogs_.fileAnswers = {std::move(file)};
    ASSERT_TRUE(item->UserClick());
  }
  /// The dialog that was shown last: its name and the file it proposed.
  std::pair<std::string, std::string> LastShown() const {
    return dialogs_.fileDialogsShown.empty() ? std::pair<std::string, std::string>{}
                                             : dialogs_.fileDialogsShown.back();
  }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::string settings_;
  std::unique_ptr<TFormMain> form_;
};

TEST_F(LoadDialogs, LoadAndTemplateEachRememberTheirOwnFolderAndFileAlsoForTheNextStart) {
  const std::string loaded = ConfigFile("ward7", "bed12.xml", "0301");
  const std::string applied = ConfigFile("templates", "ward.xml", "0302");

  Choose(form_->KonfigLaden, loaded);
  EXPECT_EQ(LastShown().first, "OpenDialogConfig");
  Choose(form_->TemplateLaden, applied);
  EXPECT_EQ(LastShown().first, "OpenDialogTemplate");

  // In this window: each dialog opens where its own file was and proposes it.
  struct Expected {
    TMenuItem* item;
    const char* dialog;
    std::string file;
    std::string folder;
  };
  const auto expectRemembered = [&](const char* when) {
    for (const Expected& e : {Expected{form_->KonfigLaden, "OpenDialogConfig", loaded, Folder("ward7")},
                              Expected{form_->TemplateLaden, "OpenDialogTemplate", applied,
                                       Folder("templates")}}) {
      SCOPED_TRACE(std::string(when) + " " + e.dialog);
      Choose(e.item, std::nullopt);
      EXPECT_EQ(LastShown(), (std::pair<std::string, std::string>{e.dialog, e.file}));
      auto* dialog = dynamic_cast<TOpenDialog*>(form_->FindComponent(e.dialog));
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->InitialDir(), e.folder);
    }
  };
  expectRemembered("this window");
  EXPECT_EQ(ReadUserSetting(settings_, kLoadFileSetting), loaded);
  EXPECT_EQ(ReadUserSetting(settings_, kTemplateFileSetting), applied);

  // The next start remembers both.
  Start();
  expectRemembered("next start");

  // A cancelled dialog forgets nothing; a folder that is gone leaves the dialog where
  // it opens anyway, with the file's name still proposed.
  std::filesystem::remove_all(dir_.Path() / "templates");
  Start();
  Choose(form_->TemplateLaden, std::nullopt);
  EXPECT_EQ(LastShown(), (std::pair<std::string, std::string>{"OpenDialogTemplate", "ward.xml"}));
  EXPECT_EQ(form_->OpenDialogTemplate->InitialDir(), "");
  EXPECT_EQ(ReadUserSetting(settings_, kTemplateFileSetting), applied);
}

TEST_F(LoadDialogs, TheTitleAndTheStatusLineNameTheFileTheEditorsShow) {
  const std::string loaded = ConfigFile("ward7", "bed12.xml", "0301");
  const std::string applied = ConfigFile("templates", "ward.xml", "0302");
  const std::string broken = (dir_.Path() / "broken.xml").string();
  dir_.Write("broken.xml", "<wurzelKAVELIN><alarmnr value=");
  ASSERT_EQ(form_->Caption(), "Programmierer");

  Choose(form_->KonfigLaden, loaded);
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0301");
  EXPECT_EQ(form_->Caption(), "Programmierer \xe2\x80\x93 bed12.xml");
  EXPECT_EQ(form_->EditStatusBar->Text(), "Geladen: bed12.xml");
  EXPECT_EQ(form_->State().LoadedFile, "bed12.xml");

  Choose(form_->TemplateLaden, applied);
  EXPECT_EQ(form_->EditAlarmNr->Text(), "0302");
  EXPECT_EQ(form_->Caption(), "Programmierer \xe2\x80\x93 ward.xml") << "one file in the title";
  EXPECT_EQ(form_->EditStatusBar->Text(), "Vorlage: ward.xml");

  // A file that cannot be read says so and does not take the title.
  Choose(form_->KonfigLaden, broken);
  EXPECT_EQ(form_->Caption(), "Programmierer \xe2\x80\x93 ward.xml");
  EXPECT_NE(form_->EditStatusBar->Text().find("NOTE: config file"), std::string::npos)
      << form_->EditStatusBar->Text();

  // Another language keeps the file in the title.
  ASSERT_TRUE(form_->Englisch1->UserClick());
  EXPECT_EQ(form_->Caption(), "Programmer \xe2\x80\x93 ward.xml");

  // The layout reset empties the editors: the file leaves the title.
  ASSERT_TRUE(form_->CheckBoxEasy->UserClick());
  EXPECT_EQ(form_->Caption(), "Programmer");
  EXPECT_EQ(form_->State().LoadedFile, "");
}

}  // namespace
