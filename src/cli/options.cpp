// kavo-cli's options and the parser of its command line.
#include "cli/options.h"

#include <cctype>
#include <cstring>

#include "cli/cli.h"
#include "cli/register_use.h"

namespace cli {

namespace {

// Turns the words of the command line into a TOptions by table lookup. ParseOptions asks
// FindOption for the row a word names, fetches a value in the way the row says and calls the row's
// setter, which checks the value and stores it; words that name no option become the command and
// its arguments. Checks that depend on the command wait until every word is read, because options
// may stand before the command. The first error ends the parsing with a message, and fields set
// before it stay set.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Ports add up instead of replacing each other. Whether more than one is allowed depends on the
// command, which may not be known yet, so ParseOptions checks the count at the end.
bool SetPort(TOptions& o, const std::string& value, std::string&) {
  o.ports.push_back(value);
  return true;
}

bool SetMode(TOptions& o, const std::string& value, std::string& error) {
  if (value != "mini" && value != "normal") {
    error = "--mode is mini or normal";
    return false;
  }
  // Only the two accepted words get this far, so whatever is not "normal" must be "mini". A new
  // mode needs both the check above and this choice extended.
  o.mode = value == "normal" ? TConnectionMode::Normal : TConnectionMode::Mini;
  return true;
}

bool SetLayout(TOptions& o, const std::string& value, std::string& error) {
  if (value != "standard" && value != "vyx") {
    error = "--layout is standard or vyx";
    return false;
  }
  o.layout = value == "standard" ? TLayoutChoice::Standard : TLayoutChoice::Vyx;
  return true;
}

bool SetPace(TOptions& o, const std::string& value, std::string& error) {
  if (value != "tick" && value != "answer") {
    error = "--pace is tick or answer";
    return false;
  }
  o.pacing = value == "answer" ? TPacing::Answer : TPacing::Tick;
  return true;
}

bool SetSimulate(TOptions& o, const std::string& value, std::string&) {
  // The flag is kept apart from the profile because a plain --simulate is valid and leaves the
  // profile empty.
  o.simulate = true;
  o.simulatedProfile = value;
  return true;
}

bool SetLog(TOptions& o, const std::string& value, std::string&) {
  o.logFile = value;
  return true;
}

bool SetLanguage(TOptions& o, const std::string& value, std::string& error) {
  // Case does not matter on the command line: "de" is compared and stored as "DE".
  const std::string code = Upper(value);
  if (code != "EN" && code != "DE" && code != "RU" && code != "SP" && code != "F" && code != "I") {
    error = "--lang is one of EN DE RU SP F I";
    return false;
  }
  o.language = code;
  return true;
}

bool SetTimeout(TOptions& o, const std::string& value, std::string& error) {
  // The order of the tests matters: std::stol runs only on one to six digits, so it can neither
  // throw nor overflow. "0" and "-5" are refused, "007" is 7, and the largest limit is 999999
  // seconds.
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos ||
      std::stol(value) < 1) {
    error = "--timeout needs a number of seconds";
    return false;
  }
  o.timeout = std::chrono::seconds(std::stol(value));
  return true;
}

bool SetQuiet(TOptions& o, const std::string&, std::string&) {
  o.quiet = true;
  return true;
}

bool SetVersion(TOptions& o, const std::string&, std::string&) {
  o.version = true;
  return true;
}

bool SetHelp(TOptions& o, const std::string&, std::string&) {
  o.help = true;
  return true;
}

// Each row needs a setter, since ParseOptions calls it untested, and each Word or Attached row
// needs a value name, since OptionLabel appends it. The last field is nullptr here because the
// check for options of other commands never visits this table.
const TOptionRow kCommonOptions[] = {
    {"--port", nullptr, TOptionValue::Word, "P",
     "the cradle's port (default: the one the window picks);\n"
     "apply takes it more than once",
     SetPort, nullptr},
    {"--mode", nullptr, TOptionValue::Word, "mini|normal",
     "connection mode (default mini: 19200 baud, CP210x cradle)", SetMode, nullptr},
    {"--layout", nullptr, TOptionValue::Word, "standard|vyx",
     "the window layout whose settings are read and written\n"
     "(default standard)",
     SetLayout, nullptr},
    {"--pace", nullptr, TOptionValue::Word, "tick|answer",
     "when the handset's answers are taken: at the 100 ms tick\n"
     "(default), or each as soon as it has arrived",
     SetPace, nullptr},
    {"--simulate", nullptr, TOptionValue::Attached, "PROFILE",
     "a simulated handset instead of a cradle", SetSimulate, nullptr},
    {"--log", nullptr, TOptionValue::Word, "FILE",
     "the conversation with the handset (secrets masked);\n"
     "an existing FILE is kept: the log takes FILE_2...", SetLog, nullptr},
    {"--lang", nullptr, TOptionValue::Word, "CODE",
     "language of the window texts: EN DE RU SP F I (default: the desktop's, else EN)",
     SetLanguage, nullptr},
    {"--timeout", nullptr, TOptionValue::Word, "SEC",
     "the time limit of the whole command (default 60; a cradle\n"
     "and a handset are waited for at most 20 s of it); with\n"
     "apply --repeat, of each handset",
     SetTimeout, nullptr},
    {"--register", nullptr, TOptionValue::Word, "WHERE",
     "the handset register: a file, or postgresql://... for a\n"
     "team's server (default: $KAVO_REGISTER, else register.sqlite3\n"
     "in the user's data folder)",
     SetRegister, nullptr},
    {"--require-register", nullptr, TOptionValue::None, nullptr,
     "stop (exit 5) when the register cannot be opened or written,\n"
     "instead of programming without it",
     SetRequireRegister, nullptr},
    {"--quiet", "-q", TOptionValue::None, nullptr, "results and errors only, no progress", SetQuiet,
     nullptr},
    {"--version", nullptr, TOptionValue::None, nullptr, "the version", SetVersion, nullptr},
    {"--help", "-h", TOptionValue::None, nullptr, "this text", SetHelp, nullptr},
};

bool Names(const TOptionRow& option, const std::string& word) {
  if (word == option.name || (option.alias != nullptr && word == option.alias)) return true;
  // --simulate=PROFILE
  return option.value == TOptionValue::Attached && word.rfind(std::string(option.name) + "=", 0) == 0;
}

// The option a word names: one of every command's, or one of some command's own.
const TOptionRow* FindOption(const std::string& word) {
  // The common table is searched first, so a command's own option of the same name would never be
  // reached. Among the commands the first row that matches wins, even if it belongs to a command
  // other than the one chosen; ParseOptions sorts that out at the end.
  for (const TOptionRow& option : CommonOptions()) {
    if (Names(option, word)) return &option;
  }
  for (const TCommandRow* command : Commands()) {
    for (const TOptionRow& option : command->options) {
      if (Names(option, word)) return &option;
    }
  }
  return nullptr;
}

}  // namespace

std::span<const TOptionRow> CommonOptions() { return kCommonOptions; }

std::string OptionLabel(const TOptionRow& option) {
  switch (option.value) {
    case TOptionValue::None: return option.name;
    case TOptionValue::Word: return std::string(option.name) + " " + option.valueName;
    case TOptionValue::Attached: return std::string(option.name) + "[=" + option.valueName + "]";
  }
  // Reached only by a value outside the enumeration; the switch covers the three that exist.
  return option.name;
}

bool ParseOptions(const std::vector<std::string>& words, TOptions& o, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (const TOptionRow* option = FindOption(word)) {
      std::string value;
      if (option->value == TOptionValue::Word) {
        if (i + 1 >= words.size()) {
          error = word + " needs a value";
          return false;
        }
        // The next word is taken as it stands and skipped by the loop, so it is never looked up as
        // an option or a command.
        value = words[++i];
      } else if (option->value == TOptionValue::Attached) {
        // The prefix is the name and its "=": 11 characters for --simulate. "--simulate=ab" has 13
        // and gives "ab"; "--simulate" and "--simulate=" are not longer than the prefix and give
        // "".
        const std::size_t prefix = std::strlen(option->name) + 1;
        value = word.size() > prefix ? word.substr(prefix) : "";
      }
      if (!option->set(o, value, error)) return false;
      continue;
    }
    // A command of free text may begin with '-'.
    const bool freeTextStarts = o.command != nullptr && o.command->freeText && o.arguments.empty();
    // A lone "-" passes as an ordinary word. Known options were handled above, so even the start
    // of a free text cannot be one of them.
    if (word.size() > 1 && word[0] == '-' && !freeTextStarts) {
      error = "unknown option " + word;
      return false;
    }
    if (o.command == nullptr) {
      o.command = FindCommand(word);
      if (o.command == nullptr) {
        error = "unknown command " + word;
        return false;
      }
    } else if (o.command->argument != nullptr && o.arguments.size() < o.command->maxArguments &&
               !(o.command->freeText && !o.arguments.empty())) {
      o.arguments.push_back(word);
    } else if (o.command->freeText && !o.arguments.empty()) {
      o.arguments.back() += " " + word;  // a command of several words, unquoted
    } else {
      error = "too many arguments: " + word;
      return false;
    }
  }
  // Help and version need no command, so the checks below, which dereference o.command, are
  // skipped. A wrong word anywhere on the line has already been reported by then.
  if (o.help || o.version) return true;
  if (o.command == nullptr) {
    error = "no command (see --help)";
    return false;
  }
  const std::string name = o.command->name;
  if (o.command->argument != nullptr && o.arguments.empty() && !o.command->argumentOptional) {
    error = name + " needs " + o.command->argumentWhat;
    return false;
  }
  if (!o.command->severalPorts && o.ports.size() > 1) {
    error = name + " takes one --port";
    return false;
  }
  // A command's own option is refused with any other command (an option two commands
  // share is the chosen one's when it has it).
  const auto ownOption = [&](const char* optionName) {
    for (const TOptionRow& option : o.command->options) {
      // Names are compared, not row addresses, because each command that shares an option has a
      // row of its own for it.
      if (std::strcmp(option.name, optionName) == 0) return true;
    }
    return false;
  };
  for (const TCommandRow* command : Commands()) {
    if (command == o.command) continue;
    for (const TOptionRow& option : command->options) {
      // The row's given function looks at the parsed options, so it tells that an option was used
      // no matter which command's row set it. It must not be nullptr in a command's table. With
      // history --json, another command's --json row also reports true, but history has the name
      // itself and nothing is refused.
      if (option.given(o) && !ownOption(option.name)) {
        // Named with every command that has it: "--dry-run is an option of write, apply".
        std::string owners;
        for (const TCommandRow* owner : Commands()) {
          for (const TOptionRow& same : owner->options) {
            if (std::strcmp(same.name, option.name) == 0) owners += (owners.empty() ? "" : ", ") + std::string(owner->name);
          }
        }
        error = std::string(option.name) + " is an option of " + owners;
        return false;
      }
    }
  }
  return true;
}

}  // namespace cli
