// The Hilfe menu's item Anleitung (F1) opens the guide in the language in force,
// English where a language has no guide; when no browser takes the page, the status
// line says so in that language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    form.Anleitung->Click();       // German, the language at start
    form.Englisch1->Click();
    form.Anleitung->Click();
    form.Spanisch1->Click();
    form.Anleitung->Click();
    form.Russisch1->Click();
    form.Anleitung->Click();
  });
  EXPECT_EQ(dialogs.helpOpened,
            (std::vector<std::string>{Page("de"), Page("en"), Page("es"), Page("en")}));
}

// The guide shipped in data/help has a page in each of the window's six languages,
// found from the program's data folders as the installed program finds it.
TEST(HelpPage, TheShippedGuideHasAPageInEveryLanguageOfTheWindow) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  ProgramMain({"p", "EN"}, dialogs, [](TFormMain& form) {
    for (TMenuItem* language : {form.Deutsch1, form.Englisch1, form.Russisch1, form.Spanisch1,
                                form.Franzsisch1, form.Italienisch1}) {
      language->Click();
      form.Anleitung->Click();
    }
  });
  const char* const folders[] = {"de", "en", "ru", "es", "fr", "it"};
  ASSERT_EQ(dialogs.helpOpened.size(), std::size(folders));
  for (std::size_t i = 0; i < std::size(folders); ++i) {
    const fs::path page = dialogs.helpOpened[i];
    SCOPED_TRACE(page.string());
    EXPECT_EQ(page.parent_path().filename(), folders[i]);
    EXPECT_EQ(page.parent_path().parent_path(), fs::path(Application().HelpFile).parent_path());
    ASSERT_TRUE(fs::is_regular_file(page));
    std::ifstream in(page);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("<html lang=\"") + folders[i] + "\""), std::string::npos);
  }
}

// Opening the Hilfe menu only shows its items; the item Anleitung opens the guide.
TEST(HelpPage, TheMenuOpensNothingItsItemOpensTheGuide) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  std::string statusBefore;
  ProgramMain({"p"}, dialogs, [&](TFormMain& form) {
    statusBefore = form.EditStatusBar->Text();
    form.Hilfe->UserClick();
    EXPECT_TRUE(dialogs.helpOpened.empty());
    EXPECT_EQ(form.Anleitung->ShortCut(), "F1");
    EXPECT_EQ(form.Anleitung->Parent(), form.Hilfe);
    EXPECT_EQ(form.Anleitung->Caption(), "Anleitung");
    form.Englisch1->Click();
    EXPECT_EQ(form.Anleitung->Caption(), "User guide");
    statusBefore = form.EditStatusBar->Text();
    form.Anleitung->Click();
    EXPECT_EQ(form.EditStatusBar->Text(), statusBefore);
  });
  ASSERT_EQ(dialogs.helpOpened.size(), 1u);
  EXPECT_EQ(fs::path(dialogs.helpOpened[0]).parent_path().filename(), "en");
}

// No browser could be started: the status line says so in red, in the window's
// language, and names the page to open by hand.
TEST(HelpPage, WithoutABrowserTheStatusLineSaysSoInTheWindowsLanguage) {
  struct Case {
    const char* language;  // the item's name in the Sprache menu
    const char* word;      // a word of that language's message
  };
  const Case cases[] = {
      {"Deutsch1", "Webbrowser"}, {"Englisch1", "web browser"}, {"Russisch1", "браузер"},
      {"Spanisch1", "navegador"}, {"Franzsisch1", "navigateur"}, {"Italienisch1", "browser web"},
  };
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  dialogs.helpOpens = false;
  ProgramMain({"p"}, dialogs, [&](TFormMain& form) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.language);
      static_cast<TMenuItem*>(form.FindComponent(c.language))->Click();
      form.Anleitung->Click();
      ASSERT_FALSE(dialogs.helpOpened.empty());
      const std::string status = form.EditStatusBar->Text();
      EXPECT_NE(status.find(c.word), std::string::npos) << status;
      EXPECT_NE(status.find(dialogs.helpOpened.back()), std::string::npos) << status;
      EXPECT_EQ(status.find("%1"), std::string::npos) << status;
      EXPECT_EQ(form.EditStatusBar->Color(), clRed);
    }
  });
  EXPECT_EQ(dialogs.helpOpened.size(), std::size(cases));
}

}  // namespace
