// The window's language at start: a word on the command line, else the technician's
// last choice in the language menu (the per-user settings file), else the desktop's
// language, else German; and the settings file itself, which never stops a start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "app/program.h"
#include "app_test_support.h"
#include "ui/user_settings.h"

namespace {

namespace fs = std::filesystem;

// The program entry reads the desktop's language and the per-user settings from the
// environment: every test of this binary starts from German and remembers nothing
// from one start to the next (no folder can be made under /proc), whoever runs it,
// unless a test sets its own.
const bool kQuietEnvironment = [] {
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LC_MESSAGES");
  setenv("LANG", "C.UTF-8", 1);
  setenv("XDG_CONFIG_HOME", "/proc/kavo-no-settings", 1);
  return true;
}();

TEnvironmentLookup Environment(const std::map<std::string, std::string>& values) {
  return [values](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(DesktopLanguage, LocaleNamesMapToTheCatalogueCodes) {
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {
      {"de_DE.UTF-8", "DE"}, {"de_AT", "DE"}, {"de", "DE"},         {"en_GB.UTF-8", "EN"},
      {"en_US", "EN"},       {"ru_RU.UTF-8", "RU"}, {"es_ES.UTF-8", "SP"}, {"es_MX", "SP"},
      {"fr_FR.UTF-8", "F"},  {"fr_CA@euro", "F"}, {"it_IT.UTF-8", "I"}, {"it_CH", "I"},
      {"C", ""},             {"POSIX", ""},       {"C.UTF-8", ""},      {"pl_PL.UTF-8", ""},
      {"", ""},              {"deu", ""},         {"d", ""},            {"en-US", ""},
      {"DE_de", "DE"},       {"sp_ES", ""},       {"_DE", ""},          {"../fr", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageCodeForLocale(c.locale), c.code) << c.locale;
  }
}

TEST(DesktopLanguage, TheFirstSetOfLcAllLcMessagesAndLangDecides) {
  const struct {
    std::map<std::string, std::string> environment;
    const char* code;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "fr_FR.UTF-8"}}, "F"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "RU"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LC_ALL", "it_IT.UTF-8"}}, "I"},
      // An empty variable counts as not set.
      {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", ""}, {"LC_ALL", ""}}, "SP"},
      // The one that decides names no language of the catalogue: none, not the next.
      {{{"LANG", "en_GB.UTF-8"}, {"LC_ALL", "C"}}, ""},
      {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}}, ""},
      // Other categories do not speak for the messages.
      {{{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "EN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageCodeFromEnvironment(Environment(c.environment)), c.code);
  }
  EXPECT_EQ(LanguageCodeFromEnvironment(nullptr), "");
}

TEST(UserSettings, TheFileLivesInTheUsersConfigFolder) {
  EXPECT_EQ(UserSettingsPath(Environment({{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/t"}})),
            "/x/conf/kavo-programmer/settings.conf");
  EXPECT_EQ(UserSettingsPath(Environment({{"HOME", "/home/t"}})),
            "/home/t/.config/kavo-programmer/settings.conf");
  // A relative or empty XDG_CONFIG_HOME is not used.
  EXPECT_EQ(UserSettingsPath(Environment({{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/t"}})),
            "/home/t/.config/kavo-programmer/settings.conf");
  EXPECT_EQ(UserSettingsPath(Environment({{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/t"}})),
            "/home/t/.config/kavo-programmer/settings.conf");
  EXPECT_EQ(UserSettingsPath(Environment({})), "");
  EXPECT_EQ(UserSettingsPath(Environment({{"HOME", "relative"}})), "");
}

TEST(UserSettings, WrittenValuesAreReadBackOtherLinesKept) {
  apptest::TempWorkDir dir;
  const std::string path = (dir.Path() / "a" / "b" / "settings.conf").string();
  EXPECT_EQ(ReadUserSetting(path, "language"), "");
  ASSERT_TRUE(WriteUserSetting(path, "port", "/dev/ttyUSB3"));
  ASSERT_TRUE(WriteUserSetting(path, "language", "RU"));
  ASSERT_TRUE(WriteUserSetting(path, "language", "SP"));
  EXPECT_EQ(ReadUserSetting(path, "language"), "SP");
  EXPECT_EQ(ReadUserSetting(path, "port"), "/dev/ttyUSB3");
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "port=/dev/ttyUSB3\nlanguage=SP\n");
  EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST(UserSettings, ABrokenOrUnreadableFileReadsAsEmpty) {
  apptest::TempWorkDir dir;
  const struct {
    const char* title;
    std::string bytes;
    const char* language;
  } cases[] = {
      {"empty", "", ""},
      {"no equals sign", "language RU\n", ""},
      {"binary", std::string("\0\xff\xfe=\x01language", 12), ""},
      {"spaces and CR LF", "  language =  F \r\n", "F"},
      {"last one wins", "language=EN\nlanguage=I\n", "I"},
      {"no line end", "language=RU", "RU"},
      {"too large", std::string(70000, '#') + "\nlanguage=RU\n", ""},
  };
  for (const auto& c : cases) {
    dir.Write("settings.conf", c.bytes);
    EXPECT_EQ(ReadUserSetting((dir.Path() / "settings.conf").string(), "language"), c.language)
        << c.title;
  }
  // A file far too large is not a settings file: it is neither read nor replaced.
  const std::string large = std::string(70000, '#') + "\nlanguage=RU\n";
  dir.Write("settings.conf", large);
  EXPECT_FALSE(WriteUserSetting((dir.Path() / "settings.conf").string(), "language", "EN"));
  EXPECT_EQ(fs::file_size(dir.Path() / "settings.conf"), large.size());
  // A pipe where the file should be would block a reader: it is not opened at all.
  const std::string pipe = (dir.Path() / "pipe.conf").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ReadUserSetting(pipe, "language"), "");
  EXPECT_FALSE(WriteUserSetting(pipe, "language", "EN"));
  // A folder where the file should be, and no path at all.
  fs::create_directories(dir.Path() / "folder.conf");
  EXPECT_EQ(ReadUserSetting((dir.Path() / "folder.conf").string(), "language"), "");
  EXPECT_EQ(ReadUserSetting("", "language"), "");
  EXPECT_FALSE(WriteUserSetting((dir.Path() / "folder.conf").string(), "language", "EN"));
  EXPECT_FALSE(WriteUserSetting("", "language", "EN"));
  // A folder that cannot be made: a file stands where the folder should be.
  dir.Write("blocked", "x");
  EXPECT_FALSE(WriteUserSetting((dir.Path() / "blocked" / "settings.conf").string(), "language", "EN"));
}

// The window's start language from its four sources.
class StartLanguage : public ::testing::Test {
protected:
  std::unique_ptr<TFormMain> Start(const std::vector<std::string>& arguments,
                                   const std::string& desktop) {
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    start.settingsFile = settings_;
    start.desktopLanguage = desktop;
    return std::make_unique<TFormMain>(nullptr, start);
  }
  void Remember(const std::string& bytes) { dir_.Write("config/settings.conf", bytes); }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::string settings_ = (dir_.Path() / "config" / "settings.conf").string();
};

TEST_F(StartLanguage, TheSourcesInTheirOrder) {
  const struct {
    const char* title;
    std::vector<std::string> arguments;
    std::optional<std::string> remembered;  // the settings file's bytes; none = no file
    const char* desktop;
    const char* code;
    const char* checked;  // the language menu's checked item
    const char* caption;  // LabelAc in that language
  } cases[] = {
      {"nothing: German", {"ADVANCED"}, std::nullopt, "", "DE", "Deutsch1", nullptr},
      {"the desktop's", {"ADVANCED"}, std::nullopt, "RU", "RU", "Russisch1", nullptr},
      {"remembered wins over the desktop", {"ADVANCED"}, "language=I\n", "RU", "I", "Italienisch1",
       nullptr},
      {"the command line wins", {"ADVANCED", "en"}, "language=I\n", "RU", "EN", "Englisch1", nullptr},
      {"a broken file: the desktop's", {"ADVANCED"}, "language=XX\n\x01\x02", "F", "F",
       "Franzsisch1", nullptr},
      {"an unknown desktop language: German", {"ADVANCED"}, "", "", "DE", "Deutsch1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove_all(dir_.Path() / "config");
    if (c.remembered) Remember(*c.remembered);
    auto form = Start(c.arguments, c.desktop);
    EXPECT_EQ(form->State().LanguageCode, c.code);
    EXPECT_TRUE(static_cast<TMenuItem*>(form->FindComponent(c.checked))->Checked());
    // The window is in that language: its texts are the catalogue's for the code.
    auto reference = Start({"ADVANCED", c.code}, "");
    EXPECT_EQ(form->LabelAc->Caption(), reference->LabelAc->Caption());
    EXPECT_EQ(form->EditStatusBar->Text(), reference->EditStatusBar->Text());
  }
}

TEST_F(StartLanguage, TheMenuChoiceIsRememberedForTheNextStart) {
  {
    auto form = Start({"ADVANCED"}, "EN");
    EXPECT_EQ(form->State().LanguageCode, "EN");
    form->Spanisch1->Click();
  }
  EXPECT_EQ(ReadUserSetting(settings_, "language"), "SP");
  auto form = Start({"ADVANCED"}, "EN");
  EXPECT_EQ(form->State().LanguageCode, "SP");
  EXPECT_TRUE(form->Spanisch1->Checked());
  // A word on the command line is for this start only: nothing is remembered by it.
  auto once = Start({"ADVANCED", "RU"}, "EN");
  EXPECT_EQ(once->State().LanguageCode, "RU");
  EXPECT_EQ(ReadUserSetting(settings_, "language"), "SP");
}

TEST_F(StartLanguage, AnUnwritableSettingsFileNeitherStopsTheStartNorTheChoice) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directories(dir_.Path() / "config");
  Remember("language=EN\n");
  fs::permissions(dir_.Path() / "config", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(settings_, fs::perms::none);
  auto form = Start({"ADVANCED"}, "F");
  EXPECT_EQ(form->State().LanguageCode, "F");  // unreadable: the desktop's
  form->Russisch1->Click();
  EXPECT_EQ(form->State().LanguageCode, "RU");
  fs::permissions(dir_.Path() / "config", fs::perms::owner_all);
  fs::permissions(settings_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadUserSetting(settings_, "language"), "EN");  // the old file stays whole
}

// The program entry takes the desktop's language and the settings file from the
// environment.
TEST(ProgramLanguage, TheProgramFollowsTheEnvironment) {
  apptest::TempWorkDir dir;
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  apptest::ScriptedDialogs dialogs;
  std::string first, second;
  ProgramMain({"p"}, dialogs, [&](TFormMain& form) {
    first = form.State().LanguageCode;
    form.Englisch1->Click();
  });
  ProgramMain({"p"}, dialogs, [&](TFormMain& form) { second = form.State().LanguageCode; });
  for (const Saved& s : saved) {
    if (s.value) {
      setenv(s.name, s.value->c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
  EXPECT_EQ(first, "I");
  EXPECT_EQ(second, "EN");
  EXPECT_EQ(ReadUserSetting((dir.Path() / "kavo-programmer" / "settings.conf").string(), "language"),
            "EN");
}

}  // namespace
