// The program entry: application object, data folders, help, exceptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/own_data_home.h"
#include "app/program.h"
#include "xml/xml_access.h"
#include "app_test_support.h"

namespace {

TEST(ProgramEntry, RunsTheWindowWithTheArgumentsAndTitle) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  bool ran = false;
  // The checks sit inside the callback because the window exists only while it runs: MainForm is
  // null again once ProgramMain has returned.
  const int code = ProgramMain({"kavo-programmer", "advanced", "EN"}, dialogs, [&](TFormMain& form) {
    ran = true;
    EXPECT_EQ(Application().MainForm, &form);
    EXPECT_EQ(Application().Title, "kavo Programmer App");
    EXPECT_TRUE(Application().MainFormOnTaskBar);
    EXPECT_FALSE(form.State().VyxLayout);
    EXPECT_EQ(form.State().LanguageCode, "EN");
  });
  EXPECT_EQ(code, 0);
  // Guards the checks in the callback: had ProgramMain never called it, they would be skipped
  // without a failure.
  EXPECT_TRUE(ran);
  EXPECT_EQ(Application().MainForm, nullptr);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST(ProgramEntry, DebuggerTextsGoToStandardError) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  int latch = -1;
  ::testing::internal::CaptureStderr();
  // Capturing has to be on before this call, since the first line is written during the start. The
  // latch is read after the click, so it holds the second parse's result; expecting the same line
  // twice also demands that the first parse gave that result.
  ProgramMain({"p"}, dialogs, [&](TFormMain& form) {
    form.Deutsch1->Click();
    latch = form.State().XmlErrorLatch;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The language file's parse result at start and at the menu click, a line each.
  const std::string line = std::string(XmlErrorText(latch)) + "\n";
  EXPECT_EQ(err, line + line);
}

TEST(ProgramEntry, AnEscapingExceptionGoesToTheErrorDialog) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  EXPECT_EQ(ProgramMain({"p"}, dialogs, [](TFormMain&) { throw std::runtime_error("boom"); }), 0);
  EXPECT_EQ(dialogs.errors, std::vector<std::string>{"boom"});
  // An int carries no what() text, so the error dialog still gets its call, but with an empty
  // string. Both runs share one dialogs object, so its list grows to two, and the size is asserted
  // before errors[1] is read.
  EXPECT_EQ(ProgramMain({"p"}, dialogs, [](TFormMain&) { throw 42; }), 0);
  ASSERT_EQ(dialogs.errors.size(), 2u);
  EXPECT_EQ(dialogs.errors[1], "");
  EXPECT_EQ(Application().MainForm, nullptr);
}

TEST(ProgramEntry, HelpOpensTheShippedPageFoundBesideTheProgram) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  ProgramMain({"p"}, dialogs, [](TFormMain& form) { form.Anleitung->Click(); });
  ASSERT_EQ(dialogs.helpOpened.size(), 1u);
  const std::filesystem::path help = dialogs.helpOpened[0];
  EXPECT_TRUE(help.is_absolute());
  EXPECT_EQ(help.filename(), "index.html");
  // The German guide (the language at start) in the help folder of the start page.
  EXPECT_EQ(help.parent_path().filename(), "de");
  EXPECT_EQ(help.parent_path().parent_path().filename(), "help");
  EXPECT_TRUE(std::filesystem::is_regular_file(help)) << help;
  // Two steps up from help/de/index.html is the help folder; the index.html directly in it is the
  // start page that HelpFile names.
  EXPECT_EQ(help.parent_path().parent_path() / "index.html",
            std::filesystem::path(Application().HelpFile));
}

TEST(ProgramEntry, APresetHelpPathIsKept) {
  apptest::TempWorkDir dir;
  apptest::ScriptedDialogs dialogs;
  dialogs.SetHelpFilePath("/opt/help/start.html");
  ProgramMain({"p"}, dialogs, [](TFormMain& form) { form.Shell().HilfeExecute(form.Anleitung); });
  EXPECT_EQ(dialogs.helpOpened, std::vector<std::string>{"/opt/help/start.html"});
}

TEST(ProgramEntry, DataFoldersStartBesideTheProgram) {
  const std::vector<std::string> folders = ProgramDataFolders("/usr/local/bin/kavo-programmer");
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], "/usr/local/bin");
  EXPECT_EQ(folders[1], "/usr/local/bin/data");
  EXPECT_EQ(folders.back(), "/usr/local/share/kavo-programmer");
  apptest::TempWorkDir dir;
  dir.Write("data/help/index.html", "<html></html>");
  dir.Write("data/languages.xml", "<languages/>");
  // The bin folder is never created: the list is worked out from the program's path alone. The
  // file is found in data next to bin, and the path comes back without a "bin/.." in it.
  const std::vector<std::string> mine = ProgramDataFolders((dir.Path() / "bin" / "prog").string());
  EXPECT_EQ(FindDataFile(mine, "help/index.html"),
            (dir.Path() / "data" / "help" / "index.html").string());
  EXPECT_EQ(FindDataFile(mine, "missing.txt"), "");
}

}  // namespace
