// The table of kavo-cli's commands and options against what the user reads: --help
// and the manual page docs/kavo-cli.1 name every command and option of the table,
// with its argument, and nothing else; the parser fills the options by the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

// A line of the manual as it reads: the macro's arguments in their fonts put together
// (".BR \-\-simulate [=\fIPROFILE\fR]" reads "--simulate[=PROFILE]"), escapes resolved.
std::string ManText(const std::string& line) {
  std::string macro, rest = line;
  if (!line.empty() && line[0] == '.') {
    const std::size_t space = line.find(' ');
    macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    rest = space == std::string::npos ? "" : line.substr(space + 1);
  }
  std::string text;
  if (macro.size() == 2) {  // .BI, .BR, .IR, .RB, .RI: words in alternating fonts, no spaces
    bool quoted = false;
    for (const char c : rest) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c != ' ' || quoted) {
        text += c;
      }
    }
  } else {
    text = rest;
  }
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'f') {
      i += 2;  // \fB, \fI, \fR
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
      plain += '-';
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The manual's sections: the lines under each ".SH".
std::map<std::string, std::vector<std::string>> ManSections() {
  std::ifstream in(std::string(KAVO_SOURCE_DIR) + "/docs/kavo-cli.1");
  EXPECT_TRUE(in) << "docs/kavo-cli.1";
  std::map<std::string, std::vector<std::string>> sections;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
    } else {
      sections[section].push_back(line);
    }
  }
  return sections;
}

// The entries of a section: the line after each ".TP", as it reads.
std::vector<std::string> TaggedEntries(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == ".TP") entries.push_back(ManText(lines[i + 1]));
  }
  return entries;
}

TEST(CliCommandTable, TheManualsSynopsisHasEachCommandWithItsArgumentAndOwnOptions) {
  const auto sections = ManSections();
  ASSERT_TRUE(sections.count("SYNOPSIS"));
  // "kavo-cli write FILE [--force] [options]": the lines up to each ".br".
  std::vector<std::string> synopses(1);
  for (const std::string& line : sections.at("SYNOPSIS")) {
    if (line == ".br") {
      synopses.emplace_back();
    } else {
      synopses.back() += (synopses.back().empty() ? "" : " ") + ManText(line);
    }
  }
  std::vector<std::string> expected;
  for (const cli::TCommandRow* command : cli::Commands()) {
    expected.push_back("kavo-cli " + cli::CommandLabel(*command) + " [options]");
  }
  EXPECT_EQ(synopses, expected);
}

TEST(CliCommandTable, TheManualDescribesEachCommandAndEachCommonOption) {
  auto sections = ManSections();
  std::vector<std::string> commands;
  for (const cli::TCommandRow* command : cli::Commands()) {
    commands.push_back(std::string(command->name) +
                       (command->argument ? std::string(" ") + command->argument : ""));
  }
  EXPECT_EQ(TaggedEntries(sections["COMMANDS"]), commands);

  std::vector<std::string> options;
  for (const cli::TOptionRow& option : cli::CommonOptions()) options.push_back(cli::OptionLabel(option));
  EXPECT_EQ(TaggedEntries(sections["OPTIONS"]), options);
}

// Each command and common option has its own entry in --help, at the start of a line,
// with its text beside or under it.
TEST(CliCommandTable, HelpHasAnEntryForEachRow) {
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunCli({"--help"}, out, err, false), cli::kExitOk);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto entry = [&](const std::string& label, const char* text) {
    const std::string first = std::string(text).substr(0, std::string(text).find('\n'));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("  " + label, 0) != 0) continue;
      // A label too wide for the column has its text on the next line.
      const std::string& beside = lines[i] == "  " + label && i + 1 < lines.size() ? lines[i + 1] : lines[i];
      return beside.size() > 24 && beside.substr(24) == first;
    }
    return false;
  };
  for (const cli::TCommandRow* command : cli::Commands()) {
    EXPECT_TRUE(entry(cli::CommandLabel(*command), command->help)) << command->name << "\n" << out.str();
  }
  for (const cli::TOptionRow& option : cli::CommonOptions()) {
    EXPECT_TRUE(entry(cli::OptionLabel(option), option.help)) << option.name;
  }
}

// A command's own options are told by its help, and refused with other commands; the
// common options have their own help. No name is taken twice, but for an option that
// several commands share (--dry-run), which means the same with each: the same setter
// and the same test of whether it was given.
TEST(CliCommandTable, RowsAreWhole) {
  std::set<std::string> names;
  std::map<std::string, const cli::TOptionRow*> shared;
  for (const cli::TOptionRow& option : cli::CommonOptions()) {
    EXPECT_TRUE(names.insert(option.name).second) << option.name;
    EXPECT_NE(option.help, nullptr) << option.name;
    EXPECT_EQ(option.given, nullptr) << option.name;
  }
  for (const cli::TCommandRow* command : cli::Commands()) {
    EXPECT_TRUE(names.insert(command->name).second) << command->name;
    EXPECT_EQ(cli::FindCommand(command->name), command);
    EXPECT_NE(command->run, nullptr) << command->name;
    EXPECT_EQ(command->argument == nullptr, command->argumentWhat == nullptr) << command->name;
    std::set<std::string> own;
    for (const cli::TOptionRow& option : command->options) {
      EXPECT_TRUE(own.insert(option.name).second) << command->name << " " << option.name;
      const auto [seen, first] = shared.emplace(option.name, &option);
      if (first) {
        EXPECT_TRUE(names.insert(option.name).second) << option.name;
      } else {
        EXPECT_EQ(seen->second->set, option.set) << option.name;
        EXPECT_EQ(seen->second->given, option.given) << option.name;
        EXPECT_EQ(seen->second->value, option.value) << option.name;
      }
      EXPECT_NE(option.given, nullptr) << option.name;
      EXPECT_EQ(option.help, nullptr) << option.name;
    }
  }
}

// A command's own option with any other command: refused, naming the commands that
// have it; with a command that shares it, taken.
TEST(CliCommandTable, AnOwnOptionWithAnotherCommandIsRefused) {
  const auto has = [](const cli::TCommandRow* command, const std::string& name) {
    for (const cli::TOptionRow& option : command->options) {
      if (option.name == name) return true;
    }
    return false;
  };
  for (const cli::TCommandRow* owner : cli::Commands()) {
    for (const cli::TOptionRow& option : owner->options) {
      std::string owners;
      for (const cli::TCommandRow* command : cli::Commands()) {
        if (has(command, option.name)) owners += (owners.empty() ? "" : ", ") + std::string(command->name);
      }
      for (const cli::TCommandRow* other : cli::Commands()) {
        if (other == owner) continue;
        std::vector<std::string> words{other->name};
        if (other->argument) words.push_back("x");
        words.push_back(option.name);
        if (option.value == cli::TOptionValue::Word) words.push_back("v");
        cli::TOptions options;
        std::string error;
        if (has(other, option.name)) {
          EXPECT_TRUE(cli::ParseOptions(words, options, error)) << other->name << " " << error;
          EXPECT_TRUE(option.given(options)) << other->name << " " << option.name;
          continue;
        }
        EXPECT_FALSE(cli::ParseOptions(words, options, error)) << other->name << " " << option.name;
        EXPECT_EQ(error, std::string(option.name) + " is an option of " + owners);
      }
    }
  }
}

// The connection mode and the layout go from the command line into the session's
// settings.
struct ModeCase {
  std::vector<std::string> words;
  TConnectionMode mode;
  TLayoutChoice layout;
};

class CliCommandLineChoices : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CliCommandLineChoices, ReachTheSessionSettings) {
  cli::TOptions options;
  std::string error;
  ASSERT_TRUE(cli::ParseOptions(GetParam().words, options, error)) << error;
  EXPECT_EQ(options.command, &cli::kReadCommand);
  const TSessionSettings settings = cli::SessionSettings(options, "/dev/ttyUSB0");
  EXPECT_EQ(settings.mode, GetParam().mode);
  EXPECT_EQ(settings.layout, GetParam().layout);
  EXPECT_EQ(settings.port, "/dev/ttyUSB0");
}

const ModeCase kModeCases[] = {
    {{"read"}, TConnectionMode::Mini, TLayoutChoice::Standard},
    {{"read", "--mode", "normal"}, TConnectionMode::Normal, TLayoutChoice::Standard},
    {{"--layout", "vyx", "read"}, TConnectionMode::Mini, TLayoutChoice::Vyx},
    {{"read", "--mode", "normal", "--layout", "vyx", "--mode", "mini"}, TConnectionMode::Mini,
     TLayoutChoice::Vyx},
    {{"read", "--layout", "vyx", "--layout", "standard"}, TConnectionMode::Mini, TLayoutChoice::Standard},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliCommandLineChoices, ::testing::ValuesIn(kModeCases));

// --pace: the tick (the default) or the answers; anything else is refused.
struct PaceCase {
  std::vector<std::string> words;
  bool accepted;
  TPacing pacing;
};

class CliPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(CliPace, ReachesTheSessionSettingsOrIsRefused) {
  cli::TOptions options;
  std::string error;
  const bool accepted = cli::ParseOptions(GetParam().words, options, error);
  ASSERT_EQ(accepted, GetParam().accepted) << error;
  if (!accepted) {
    EXPECT_EQ(error, "--pace is tick or answer");
    return;
  }
  EXPECT_EQ(cli::SessionSettings(options, "/dev/ttyUSB0").pacing, GetParam().pacing);
}

const PaceCase kPaceCases[] = {
    {{"read"}, true, TPacing::Tick},
    {{"read", "--pace", "answer"}, true, TPacing::Answer},
    {{"--pace", "answer", "write", "f.xml", "--pace", "tick"}, true, TPacing::Tick},
    {{"read", "--pace", "Answer"}, false, TPacing::Tick},
    {{"read", "--pace", "fast"}, false, TPacing::Tick},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliPace, ::testing::ValuesIn(kPaceCases));

// --timeout is the time limit of the whole command; the wait for a cradle and a handset
// keeps its own limit where that is shorter.
struct TimeoutCase {
  std::vector<std::string> words;
  std::chrono::milliseconds timeLimit;
  std::chrono::milliseconds handsetTimeout;
};

class CliTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(CliTimeout, IsTheWholeCommandsLimit) {
  cli::TOptions options;
  std::string error;
  ASSERT_TRUE(cli::ParseOptions(GetParam().words, options, error)) << error;
  const TSessionSettings settings = cli::SessionSettings(options, "/dev/ttyUSB0");
  EXPECT_EQ(settings.timeLimit, GetParam().timeLimit);
  EXPECT_EQ(settings.handsetTimeout, GetParam().handsetTimeout);
}

using std::chrono::seconds;
const TimeoutCase kTimeoutCases[] = {
    {{"read"}, seconds(60), seconds(20)},
    {{"read", "--timeout", "5"}, seconds(5), seconds(5)},
    {{"write", "f.xml", "--timeout", "20"}, seconds(20), seconds(20)},
    {{"send", "c 1b", "--timeout", "300"}, seconds(300), seconds(20)},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliTimeout, ::testing::ValuesIn(kTimeoutCases));

}  // namespace
