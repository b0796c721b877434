// kavo-cli's command line: what it asks for (TOptions), the table of the options
// every command takes, and the parser that reads words into TOptions by that table
// and by the commands' rows (cli.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/session.h"

namespace cli {

struct TCommandRow;

struct TOptions {
  const TCommandRow* command = nullptr;  ///< the command named; none with --help, --version
  std::vector<std::string> arguments;    ///< the command's own words (file, command)
  std::vector<std::string> ports;        ///< --port, in order
  TConnectionMode mode = TConnectionMode::Mini;      ///< --mode mini|normal
  TLayoutChoice layout = TLayoutChoice::Standard;    ///< --layout standard|vyx
  TPacing pacing = TPacing::Tick;                    ///< --pace tick|answer
  bool simulate = false;                 ///< --simulate[=PROFILE]
  std::string simulatedProfile;
  std::string logFile;                   ///< --log FILE
  std::string language = "EN";           ///< --lang CODE; else the desktop's
  bool quiet = false;
  std::string out;                       ///< read: --out FILE
  bool force = false;                    ///< write: --force
  bool dryRun = false;                   ///< write, apply: --dry-run
  bool repeat = false;                   ///< apply: --repeat
  std::string backupDir = ".";           ///< apply: --backup-dir D
  std::string report;                    ///< apply: --report FILE.csv
  std::chrono::seconds timeout{60};      ///< --timeout SEC: the limit of the whole command
  /// --register WHERE, else $KAVO_REGISTER: a file, or postgresql://...; "" = the
  /// default file in the user's data folder.
  std::string registerWhere;
  bool requireRegister = false;          ///< --require-register
  bool json = false;                     ///< history, register export: --json
  bool csv = false;                      ///< register export: --csv
  std::string since;                     ///< register export: --since DATE
  std::string at;                        ///< restore: --at TIME
  std::string operation;                 ///< restore: --operation ID
  bool help = false;
  bool version = false;
};

/// How an option takes its value.
enum class TOptionValue {
  None,      ///< a switch: --quiet
  Word,      ///< the next word: --port P
  Attached,  ///< optional, after "=": --simulate[=PROFILE]
};

/// One option: how it is written, what --help says of it and what it sets.
struct TOptionRow {
  const char* name;       ///< "--port"
  const char* alias;      ///< a short form ("-h"), or nullptr
  TOptionValue value;
  const char* valueName;  ///< the value as --help writes it ("P", "mini|normal"); nullptr for a switch
  /// The text of --help, lines separated by '\n'. nullptr for a command's own option:
  /// the command's help tells of it.
  const char* help;
  /// Takes the value ("" for a switch); false with `error` set when it is wrong.
  bool (*set)(TOptions& options, const std::string& value, std::string& error);
  /// A command's own option: whether the command line used it. nullptr for an option
  /// of every command.
  bool (*given)(const TOptions& options);
};

/// The options every command takes, in the order of --help.
std::span<const TOptionRow> CommonOptions();

/// How --help and the manual's synopsis write an option: "--port P",
/// "--simulate[=PROFILE]", "--quiet".
std::string OptionLabel(const TOptionRow& option);

/// Reads the command line (without the program name). False with `error` set
/// when it is wrong.
bool ParseOptions(const std::vector<std::string>& words, TOptions& options, std::string& error);

}  // namespace cli
