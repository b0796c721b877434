// The Hilfe menu opens the guide in the language in force, English where a language
// has no guide yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "ui/help_page.h"
#include "app_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(HelpPage, EveryLanguageOfTheProgramHasAGuideFolder) {
  EXPECT_EQ(GuideFolderOfLanguage("DE"), "de");
  EXPECT_EQ(GuideFolderOfLanguage("EN"), "en");
  EXPECT_EQ(GuideFolderOfLanguage("RU"), "ru");
  EXPECT_EQ(GuideFolderOfLanguage("SP"), "es");
  EXPECT_EQ(GuideFolderOfLanguage("F"), "fr");
  EXPECT_EQ(GuideFolderOfLanguage("I"), "it");
  EXPECT_EQ(GuideFolderOfLanguage("sp"), "es");
  EXPECT_EQ(GuideFolderOfLanguage("ES"), "");
  EXPECT_EQ(GuideFolderOfLanguage(""), "");
}

// A help folder with a start page and guides in German, English and Spanish only.
class HelpFolder : public ::testing::Test {
protected:
  void SetUp() override {
    dir.Write("help/index.html", "<html>start</html>");
    dir.Write("help/de/index.html", "<html>de</html>");
    dir.Write("help/en/index.html", "<html>en</html>");
    dir.Write("help/es/index.html", "<html>es</html>");
    start = (dir.Path() / "help" / "index.html").string();
  }
  std::string Page(const char* folder) const {
    return (dir.Path() / "help" / folder / "index.html").string();
  }
  apptest::TempWorkDir dir;
  std::string start;
};

TEST_F(HelpFolder, ALanguageWithAGuideGetsItsOwn) {
  EXPECT_EQ(HelpPageForLanguage(start, "DE"), Page("de"));
  EXPECT_EQ(HelpPageForLanguage(start, "EN"), Page("en"));
  EXPECT_EQ(HelpPageForLanguage(start, "SP"), Page("es"));
}

TEST_F(HelpFolder, ALanguageWithoutAGuideGetsTheEnglishOne) {
  EXPECT_EQ(HelpPageForLanguage(start, "RU"), Page("en"));
  EXPECT_EQ(HelpPageForLanguage(start, "F"), Page("en"));
  EXPECT_EQ(HelpPageForLanguage(start, "I"), Page("en"));
  EXPECT_EQ(HelpPageForLanguage(start, "XX"), Page("en"));
}

TEST_F(HelpFolder, WithoutAnyGuideTheStartPageOpens) {
  fs::remove_all(dir.Path() / "help" / "en");
  EXPECT_EQ(HelpPageForLanguage(start, "RU"), start);
  EXPECT_EQ(HelpPageForLanguage(start, "DE"), Page("de"));
  EXPECT_EQ(HelpPageForLanguage("", "DE"), "");
  EXPECT_EQ(HelpPageForLanguage("/nowhere/help/index.html", "EN"), "/nowhere/help/index.html");
}

TEST_F(HelpFolder, TheMenuFollowsTheLanguageChosenInTheWindow) {
  apptest::ScriptedDialogs dialogs;
  dialogs.SetHelpFilePath(start);
  ProgramMain({"p"}, dialogs, [](TFormMain& form) {
    form.Hilfe->UserClick();       // German, the language at start
    form.Englisch1->Click();
    form.Hilfe->UserClick();
    form.Spanisch1->Click();
    form.Hilfe->UserClick();
    form.Russisch1->Click();
    form.Hilfe->UserClick();
  });
  EXPECT_EQ(dialogs.helpOpened,
            (std::vector<std::string>{Page("de"), Page("en"), Page("es"), Page("en")}));
}

// The guide shipped in data/help has a page in German and in English, found from the
// program's data folders as the installed program finds it.
TEST(HelpPage, TheShippedGuideHasGermanAndEnglishPages) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  ProgramMain({"p", "EN"}, dialogs, [](TFormMain& form) {
    form.Hilfe->UserClick();
    form.Deutsch1->Click();
    form.Hilfe->UserClick();
  });
  ASSERT_EQ(dialogs.helpOpened.size(), 2u);
  const fs::path english = dialogs.helpOpened[0];
  const fs::path german = dialogs.helpOpened[1];
  EXPECT_EQ(english.parent_path().filename(), "en");
  EXPECT_EQ(german.parent_path().filename(), "de");
  EXPECT_EQ(english.parent_path().parent_path(), fs::path(Application().HelpFile).parent_path());
  EXPECT_TRUE(fs::is_regular_file(english)) << english;
  EXPECT_TRUE(fs::is_regular_file(german)) << german;
}

}  // namespace
