// The shipped data/languages.xml against the window: every component that shows its
// own name as caption has a text in every language, and the file names no component
// the window lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app_test_support.h"
#include "xml/xml_access.h"
#include "ui/form_desc.h"
#include "ui/text_table.h"

namespace {

// Compares the shipped language file with the window in both directions. The fixture parses the
// file into root_ before each test; one test walks the component rows and looks for a text in each
// language, the next walks the file's elements and looks each name up among components and text
// keys. Both gather their findings in one string, so a single run reports the whole list. The last
// test copies the file into a temporary directory and switches a real form through the six
// languages.
const std::string kShippedFile = std::string(KAVO_SOURCE_DIR) + "/data/languages.xml";
const char* const kCodes[] = {"DE", "EN", "RU", "SP", "F", "I"};


// Labels whose caption the dialogue writes (battery display) and that the layout reset
// empties: a language text for them would never show.
const std::set<std::string> kValueLabels = {"LabelBattery", "LabelBatteryLevel",
                                            "LabelBattLevelHint", "LabelBatteryVyx",
                                            "LabelBattLevelVyxHint"};

// The cast to unsigned char matters for UTF-8 text: std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ShippedLanguageFile : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so an absent file is not reported as
    // a failure.
    if (!std::filesystem::exists(kShippedFile)) GTEST_SKIP() << "no data/languages.xml yet";
    XmlResult result;
    root_ = XmlParseFile(kShippedFile, "languages", result);
    ASSERT_TRUE(result.Ok()) << result.Text();
  }
  CXmlNode root_;
};

TEST_F(ShippedLanguageFile, EveryLanguageCaptionsEveryComponent) {
  std::string missing;
  for (const char* code : kCodes) {
    const CXmlNode language = root_.ChildWith("language", "name", code);
    if (language.IsEmpty()) {
      missing += std::string("\n  language ") + code + " missing";
      continue;
    }
    for (const formdesc::Row& row : formdesc::Rows()) {
      // A caption equal to the component's own name is a placeholder; rows with a real caption of
      // their own need no entry here.
      if (!KindShowsCaption(row.kind) || row.Caption() != row.name) continue;
      if (kValueLabels.count(std::string(row.name))) continue;
      const CXmlNode element = language.Child(std::string(row.name));
      // The count is tested before Fragment(0) is read, so an element without text counts as
      // missing.
      if (element.IsEmpty() || element.FragmentCount() == 0 || element.Fragment(0).empty()) {
        missing += std::string("\n  ") + code + ": " + std::string(row.name);
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << "components without a caption text:" << missing;
}

TEST_F(ShippedLanguageFile, NamesNoComponentTheWindowLacks) {
  std::set<std::string> known;
  // Both sides are lower-cased, so a difference in letter case alone is not reported.
  for (const formdesc::Row& row : formdesc::Rows()) known.insert(Lower(std::string(row.name)));
  for (std::string_view key : TTextTable::Keys()) known.insert(Lower(std::string(key)));
  std::set<std::string> unknown;
  for (const CXmlNode& language : root_.Children()) {
    for (const CXmlNode& element : language.Children()) {
      if (!known.count(Lower(element.Name()))) {
        unknown.insert(language.Attribute("name").value_or("?") + ": " + element.Name());
      }
    }
  }
  std::string list;
  for (const std::string& name : unknown) list += "\n  " + name;
  EXPECT_TRUE(unknown.empty()) << "elements naming no component or key:" << list;
}

TEST_F(ShippedLanguageFile, LoadsIntoTheWindowInEveryLanguage) {
  apptest::TempWorkDir dir;
  std::filesystem::copy_file(kShippedFile, dir.Path() / "languages.xml");
  apptest::ScriptedDialogs dialogs;
  auto form = apptest::MakeForm({}, &dialogs);
  for (TMenuItem* item : {form->Deutsch1, form->Englisch1, form->Russisch1, form->Spanisch1,
                          form->Franzsisch1, form->Italienisch1}) {
    item->Click();
    // Placed after the click, so that failures below name the language just chosen.
    SCOPED_TRACE(form->State().LanguageCode);
    EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
    EXPECT_FALSE(form->Caption().empty());
    EXPECT_FALSE(form->Datei->Caption().empty());
    EXPECT_FALSE(form->EditStatusBar->Text().empty());
    // A caption still equal to the component's name would mean that no text replaced the
    // placeholder.
    EXPECT_NE(form->LabelAc->Caption(), "LabelAc");
    EXPECT_NE(form->TabSheetVyx->Caption(), "TabSheetVyx");
  }
}

}  // namespace
