// kavo-cli: batch programming from the command line, on the same headless session
// as the window's model. Each command is one row, defined in its own source file
// (ports, read, write, diff, apply, send): its name, its argument, its own options, its
// help and what runs it. One table of these rows feeds the parser, --help and the
// manual page's check. What the commands share: options.h (the command line),
// output.h (results, progress, log), session_wiring.h (sessions), exit_codes.h.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/session_wiring.h"
#include "ui/user_settings.h"

namespace cli {

/// One command of kavo-cli.
struct TCommandRow {
  const char* name;          ///< the word that names it: "write"
  const char* argument;      ///< its one argument as --help writes it ("FILE"), or nullptr
  const char* argumentWhat;  ///< that argument in "write needs a file": "a file"
  /// The argument is free text: it may begin with '-', and the words after it join
  /// it with a space (send c 66 0 4711).
  bool freeText;
  bool severalPorts;  ///< --port may be given more than once
  std::span<const TOptionRow> options;  ///< its own options, in the order of --help
  const char* help;   ///< the text of --help, lines separated by '\n'
  int (*run)(const TOptions& options, TOutput& output);
  /// The command takes up to this many words (register import DIR).
  std::size_t maxArguments = 1;
  /// The argument may be left out (history without a serial number).
  bool argumentOptional = false;
};

// The rows, one in each command's source file.
extern const TCommandRow kPortsCommand;
extern const TCommandRow kReadCommand;
extern const TCommandRow kWriteCommand;
extern const TCommandRow kDiffCommand;
extern const TCommandRow kApplyCommand;
extern const TCommandRow kSendCommand;
extern const TCommandRow kHistoryCommand;
extern const TCommandRow kRestoreCommand;
extern const TCommandRow kRegisterCommand;

/// Every command, in the order of --help.
std::span<const TCommandRow* const> Commands();
/// The command of that name, or nullptr.
const TCommandRow* FindCommand(const std::string& name);
/// How --help writes a command: "write FILE [--force]".
std::string CommandLabel(const TCommandRow& command);

/// The --help text.
std::string HelpText();

/// The whole program without the signal set-up: parses, runs the command, returns
/// the exit code. terminal: standard error is a terminal (progress display).
/// environment: where the desktop's language is read when --lang is not given
/// (LC_ALL, LC_MESSAGES, LANG); none = English.
int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
           bool terminal, const TEnvironmentLookup& environment = {});

}  // namespace cli
