// kavo-cli's messages follow the desktop's language when --lang is not given, as the
// window does (LC_ALL, LC_MESSAGES, LANG); --lang still wins; a desktop language that
// is none of the six leaves English. Seen in the message for a missing port.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

TEnvironmentLookup Environment(const std::map<std::string, std::string>& values) {
  return [values](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(CliLanguage, WithoutLangTheDesktopsLanguageSpeaks) {
  const struct {
    std::map<std::string, std::string> environment;
    std::vector<std::string> lang;  // --lang and its word, or nothing
    const char* word;               // in the message for a missing port
  } cases[] = {
      {{}, {}, "programming cradle is not plugged in"},
      {{{"LANG", "de_DE.UTF-8"}}, {}, "Programmierschale ist nicht angeschlossen"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, {}, "подставка не подключена"},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "it_IT.UTF-8"}}, {}, "non è collegata"},
      {{{"LANG", "es_ES.UTF-8"}}, {}, "no está conectada"},
      {{{"LANG", "fr_FR.UTF-8"}}, {}, "n'est pas branché"},
      {{{"LANG", "pl_PL.UTF-8"}}, {}, "programming cradle is not plugged in"},
      {{{"LANG", "de_DE.UTF-8"}}, {"--lang", "en"}, "programming cradle is not plugged in"},
      {{{"LANG", "en_GB.UTF-8"}}, {"--lang", "DE"}, "Programmierschale ist nicht angeschlossen"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"read", "--port", "/dev/kavo-no-such-port", "--quiet"};
    words.insert(words.end(), c.lang.begin(), c.lang.end());
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli(words, out, err, false, Environment(c.environment)), cli::kExitPortError);
    EXPECT_NE(err.str().find(c.word), std::string::npos) << c.word << "\n" << err.str();
  }
}

}  // namespace
