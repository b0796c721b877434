// kavo-cli: batch programming from the command line, on the same headless session
// as the window's model. One source file per subcommand (ports, read, write, apply,
// send); this header holds what they share: the options, the exit codes, the
// output and the stop request of Ctrl-C.
#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/session.h"

namespace cli {

/// The exit codes, as --help documents them.
enum TExitCode : int {
  kExitOk = 0,
  kExitDifference = 1,   ///< a verification found settings that differ
  kExitNoHandset = 2,    ///< no handset answered, it left, or a time-out
  kExitPortError = 3,    ///< no cradle, or its port cannot be opened
  kExitFileOrUsage = 4,  ///< a file cannot be read or written, or the command line is wrong
  kExitInterrupted = 130,
};

/// The exit code of a session result.
int ExitCodeOf(TSessionResult result);

struct TOptions {
  std::string command;                 ///< ports, read, write, apply, send
  std::vector<std::string> arguments;  ///< the command's own words (file, command)
  std::vector<std::string> ports;      ///< --port, in order
  bool normalMode = false;             ///< --mode normal
  bool standardLayout = true;          ///< --layout standard (default) or vyx
  bool simulate = false;               ///< --simulate[=PROFILE]
  std::string simulatedProfile;
  std::string logFile;                 ///< --log FILE
  std::string language = "EN";         ///< --lang CODE
  bool quiet = false;
  std::string out;                     ///< read: --out FILE
  bool force = false;                  ///< write: --force
  bool repeat = false;                 ///< apply: --repeat
  std::string backupDir = ".";         ///< apply: --backup-dir D
  std::string report;                  ///< apply: --report FILE.csv
  std::chrono::seconds timeout{20};    ///< --timeout SEC
  bool help = false;
  bool version = false;
};

/// Reads the command line (without the program name). False with `error` set
/// when it is wrong.
bool ParseOptions(const std::vector<std::string>& words, TOptions& options, std::string& error);

/// The --help text.
std::string HelpText();

/// Set by SIGINT and SIGTERM: every session finishes its run, says goodbye and ends.
std::atomic<bool>& StopFlag();

/// Where results, messages, progress and the log go. Safe from several threads.
class TOutput {
public:
  TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal);
  /// A result line on standard output.
  void Result(const std::string& line);
  /// A message on standard error (also when quiet).
  void Error(const std::string& line);
  /// Progress of the session on `port`: on a terminal one line kept up to date with
  /// a spinner; otherwise a plain line whenever the phase changes. Nothing when quiet.
  void Progress(const std::string& port, const TSessionProgress& progress);
  /// Opens the log file (owner only); false when it cannot be created.
  bool OpenLog(const std::string& path);
  /// Appends trace text of the session on `port` to the log file, if one is open;
  /// with several sessions each line is marked with its port.
  void Log(const std::string& port, const std::string& text, bool markPort);

private:
  void ClearProgressLine();  // under mutex_

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  bool quiet_;
  bool terminal_;
  bool progressShown_ = false;
  int spinner_ = 0;
  std::vector<std::pair<std::string, std::string>> lastPhase_;  ///< port, phase text
  std::ofstream log_;
  std::string pendingLog_;  ///< text of a line not yet ended, per the last port
};

/// The session settings from the options, for one port ("" = the cradle search).
TSessionSettings SessionSettings(const TOptions& options, const std::string& port);
/// Wires a session to the output (progress, log) and the stop flag.
void Attach(TProgrammingSession& session, TOutput& output, const TOptions& options,
            const std::string& portLabel);
/// The label of a session's port in messages: the port, or "cradle" before one is chosen.
std::string PortLabel(const TProgrammingSession& session);
/// Reports a step that did not end well ("<port>: <why>") and gives its exit code.
int Failed(const TProgrammingSession& session, TOutput& output, TSessionResult result);
/// The one-cradle subcommands: a session on the first --port (or the cradle the window
/// would pick), attached to the output and connected to its handset; then work runs
/// on it and gives the exit code. A failed connection is reported and ends it.
int WithConnectedSession(const TOptions& options, TOutput& output,
                         const std::function<int(TProgrammingSession&)>& work);

// The subcommands.
int RunPorts(const TOptions& options, TOutput& output);
int RunRead(const TOptions& options, TOutput& output);
int RunWrite(const TOptions& options, TOutput& output);
int RunApply(const TOptions& options, TOutput& output);
int RunSend(const TOptions& options, TOutput& output);

/// The whole program without the signal set-up: parses, runs the command, returns
/// the exit code. terminal: standard error is a terminal (progress display).
int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
           bool terminal);

}  // namespace cli
