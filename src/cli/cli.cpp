// kavo-cli: the table of commands, --help made from it and the options' table, and
// the run of one command line.
#include "cli/cli.h"

#include <cstdlib>
#include <exception>
#include <ostream>

namespace cli {

namespace {

const TCommandRow* const kCommands[] = {
    &kPortsCommand,   &kReadCommand,    &kWriteCommand,   &kDiffCommand, &kApplyCommand,
    &kSendCommand,    &kHistoryCommand, &kRestoreCommand, &kRegisterCommand,
};

// One entry of --help: the label, its text in a column beside it (under it when the
// label is too wide).
std::string HelpEntry(const std::string& label, const std::string& text) {
  constexpr std::size_t kColumn = 24;
  const std::string indent(kColumn, ' ');
  std::string entry = "  " + label;
  entry += entry.size() < kColumn ? std::string(kColumn - entry.size(), ' ') : "\n" + indent;
  for (const char c : text) entry += c == '\n' ? "\n" + indent : std::string(1, c);
  return entry + "\n";
}

}  // namespace

std::span<const TCommandRow* const> Commands() { return kCommands; }

const TCommandRow* FindCommand(const std::string& name) {
  for (const TCommandRow* command : kCommands) {
    if (name == command->name) return command;
  }
  return nullptr;
}

std::string CommandLabel(const TCommandRow& command) {
  std::string label = command.name;
  if (command.argument != nullptr) label += std::string(" ") + command.argument;
  for (const TOptionRow& option : command.options) label += " [" + OptionLabel(option) + "]";
  return label;
}

std::string HelpText() {
  std::string text =
      "Usage: kavo-cli COMMAND [options]\n"
      "Programs Kavelin DECT handsets in their programming cradle, as the window does.\n"
      "\n"
      "Commands:\n";
  for (const TCommandRow* command : kCommands) text += HelpEntry(CommandLabel(*command), command->help);
  text += "\nOptions:\n";
  for (const TOptionRow& option : CommonOptions()) text += HelpEntry(OptionLabel(option), option.help);
  return text +
         "\n"
         "Exit codes:\n"
         "  0    success\n"
         "  1    verification: the handset holds other values than were written;\n"
         "       diff: the handset differs from the file\n"
         "  2    no handset answered, it left the cradle, no answer, or the time limit\n"
         "       (--timeout) ran out; the message names what was under way\n"
         "  3    port error: no cradle found, its port cannot be opened, or the\n"
         "       cradle was unplugged (its port went away)\n"
         "  4    file or usage error; send: the handset did not understand the\n"
         "       command (\"= ?\")\n"
         "  5    --require-register: the register cannot be opened (nothing was\n"
         "       done to a handset) or an operation could not be recorded;\n"
         "       history, restore, register: the register cannot be opened or read\n"
         "  130  interrupted (Ctrl-C) before the command was done; apply --repeat ends\n"
         "       with Ctrl-C normally and exits 0, 1 or 2 by the handsets programmed,\n"
         "       130 when it stopped a handset under way\n"
         "\n"
         "Ctrl-C ends a read at once and a write after the command in flight is\n"
         "answered, ends the connection as the window does (\"c 4\") and keeps every\n"
         "result written so far; a second Ctrl-C ends at once.\n"
         "\n"
         "Every operation on a handset is recorded in the handset register (--register,\n"
         "KAVO_REGISTER, default: the file register.sqlite3 in the user's data folder).\n"
         "A register that cannot be written is told on standard error; the handsets are\n"
         "programmed all the same unless --require-register is given.\n";
}

int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
           bool terminal, const TEnvironmentLookup& environment) {
  TOptions options;
  // Without --lang the messages are in the desktop's language, as in the window.
  const std::string desktop = LanguageCodeFromEnvironment(environment);
  if (!desktop.empty()) options.language = desktop;
  std::string error;
  if (!ParseOptions(words, options, error)) {
    err << "kavo-cli: " << error << "\n" << "Try kavo-cli --help\n";
    return kExitFileOrUsage;
  }
  if (options.help) {
    out << HelpText();
    return kExitOk;
  }
  if (options.version) {
    out << "kavo-cli " << KAVO_VERSION << "\n";
    return kExitOk;
  }
  if (options.registerWhere.empty()) {
    const char* where = environment ? environment("KAVO_REGISTER") : std::getenv("KAVO_REGISTER");
    if (where != nullptr) options.registerWhere = where;
  }
  TOutput output(out, err, options.quiet, terminal);
  // The log is opened before anything runs: a name kavo-cli may not write to stops
  // the command before any cradle is touched.
  if (!options.logFile.empty() && !output.OpenLog(options.logFile, error)) {
    output.Error(error);
    return kExitFileOrUsage;
  }
  int code = kExitFileOrUsage;
  try {
    code = options.command->run(options, output);
  } catch (const std::exception& failure) {
    output.Error(std::string("internal error: ") + failure.what());
    return kExitFileOrUsage;
  }
  // A log or report that could not be written makes the command fail, whatever the
  // handsets did: its results are on standard output.
  if (const std::string failure = output.FileFailure(); !failure.empty()) {
    output.Error(failure);
    return kExitFileOrUsage;
  }
  return code;
}

}  // namespace cli
