// What the subcommands share: options, help, exit codes, output and log.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "app/program.h"
#include "app/simulated_handset.h"
#include "cli/cli.h"

namespace cli {

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Must list the same names as the dispatch at the end of RunCli, where whatever is not matched
// runs as send: a name added here alone would be sent to the handset code of send.
bool IsCommand(const std::string& word) {
  return word == "ports" || word == "read" || word == "write" || word == "apply" ||
         word == "send";
}

// How many words each command takes after its name.
std::size_t ArgumentsOf(const std::string& command) {
  // ParseOptions uses this count twice: as the limit while it collects words, and as the minimum
  // once the line is read. With 0, as for ports and read, the first extra word is refused.
  return command == "write" || command == "apply" || command == "send" ? 1 : 0;
}

}  // namespace

// One flag for the whole process, created on the first call. Every session passed to Attach polls
// it, so setting it once asks all of them to stop. It is atomic because sessions may run on
// several threads.
std::atomic<bool>& StopFlag() {
  static std::atomic<bool> stop{false};
  return stop;
}

// The switch has no default, so a compiler can warn when a new result is left out; the return
// after it covers a value outside the enumeration.
int ExitCodeOf(TSessionResult result) {
  switch (result) {
    case TSessionResult::Ok: return kExitOk;
    case TSessionResult::VerifyDifference: return kExitDifference;
    case TSessionResult::NoHandset: return kExitNoHandset;
    case TSessionResult::PortError: return kExitPortError;
    case TSessionResult::FileError:
    case TSessionResult::UsageError: return kExitFileOrUsage;
    case TSessionResult::Interrupted: return kExitInterrupted;
  }
  return kExitFileOrUsage;
}

// Plain text that nothing ties to the parser: a change to the commands, options or limits in
// ParseOptions has to be repeated here by hand.
std::string HelpText() {
  return
      "Usage: kavo-cli COMMAND [options]\n"
      "Programs Kavelin DECT handsets in their programming cradle, as the window does.\n"
      "\n"
      "Commands:\n"
      "  ports                 the serial ports as the window lists them, the cradle\n"
      "                        marked; for a port that cannot be opened the reason and\n"
      "                        the fix\n"
      "  read [--out FILE]     connect, identify, read all, save the configuration\n"
      "                        (default name as the window proposes: config_NNNNNNN.xml)\n"
      "  write FILE [--force]  load a full configuration and write it; refused when it\n"
      "                        is of another handset unless forced; read back, verify\n"
      "  apply TEMPLATE [--repeat] [--backup-dir D] [--report FILE.csv]\n"
      "                        for each handset: identify, back up its settings, apply\n"
      "                        the template, write all, read back and verify; one result\n"
      "                        line per handset. --repeat waits for the next handset\n"
      "                        after each one leaves the cradle, until Ctrl-C. Several\n"
      "                        --port: one loop per cradle, all at once\n"
      "  send COMMAND          one manual command and its answer line\n"
      "\n"
      "Options:\n"
      "  --port P              the cradle's port (default: the one the window picks);\n"
      "                        apply takes it more than once\n"
      "  --mode mini|normal    connection mode (default mini: 19200 baud, CP210x cradle)\n"
      "  --layout standard|vyx the window layout whose settings are read and written\n"
      "                        (default standard)\n"
      "  --simulate[=PROFILE]  a simulated handset instead of a cradle\n"
      "  --log FILE            the conversation with the handset (secrets masked)\n"
      "  --lang CODE           language of the window texts: EN DE RU SP F I (default EN)\n"
      "  --timeout SEC         wait for a cradle and a handset (default 20)\n"
      "  --quiet               results and errors only, no progress\n"
      "  --version             the version\n"
      "  --help                this text\n"
      "\n"
      "Exit codes:\n"
      "  0    success\n"
      "  1    verification: the handset holds other values than were written\n"
      "  2    no handset answered, it left the cradle, or a time-out\n"
      "  3    port error: no cradle found, or its port cannot be opened\n"
      "  4    file or usage error\n"
      "  130  interrupted (Ctrl-C) before the command was done; apply --repeat ends\n"
      "       with Ctrl-C normally and exits 0, 1 or 2 by the handsets programmed\n"
      "\n"
      "Ctrl-C lets the run under way finish, ends the connection as the window does\n"
      "(\"c 4\") and keeps every result written so far; a second Ctrl-C ends at once.\n";
}

// Works in two passes: the loop takes the words from left to right, so options may stand before or
// after the command, then the checks below judge what needs the whole line. A repeated option
// overwrites its earlier value, except --port, which collects. On false, error holds the message
// and o may be partly filled.
bool ParseOptions(const std::vector<std::string>& words, TOptions& o, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Takes the next word whatever it looks like, so "--out --force" names a file "--force".
    // Moving i on keeps the loop from reading the value again; word still refers to the option
    // itself, which the message needs.
    const auto value = [&](std::string& out) {
      if (i + 1 >= words.size()) {
        error = word + " needs a value";
        return false;
      }
      out = words[++i];
      return true;
    };
    std::string text;
    if (word == "--help" || word == "-h") {
      o.help = true;
    } else if (word == "--version") {
      o.version = true;
    } else if (word == "--port") {
      if (!value(text)) return false;
      o.ports.push_back(text);
    } else if (word == "--mode") {
      if (!value(text)) return false;
      if (text != "mini" && text != "normal") {
        error = "--mode is mini or normal";
        return false;
      }
      o.normalMode = text == "normal";
    } else if (word == "--layout") {
      if (!value(text)) return false;
      if (text != "standard" && text != "vyx") {
        error = "--layout is standard or vyx";
        return false;
      }
      o.standardLayout = text == "standard";
    } else if (word == "--simulate" || word.rfind("--simulate=", 0) == 0) {
      o.simulate = true;
      // "--simulate=" has 11 characters, so "--simulate=abc" gives "abc", while "--simulate" and
      // "--simulate=" both give an empty profile.
      o.simulatedProfile = word.size() > 11 ? word.substr(11) : "";
    } else if (word == "--log") {
      if (!value(o.logFile)) return false;
    } else if (word == "--lang") {
      if (!value(text)) return false;
      // Raised to capitals before the comparison, so "de" is accepted and stored as "DE".
      text = Upper(text);
      if (text != "EN" && text != "DE" && text != "RU" && text != "SP" && text != "F" &&
          text != "I") {
        error = "--lang is one of EN DE RU SP F I";
        return false;
      }
      o.language = text;
    } else if (word == "--timeout") {
      if (!value(text)) return false;
      // The order matters: std::stol throws on text without digits and on overflow, so it is
      // reached last, with one to six digits. That admits 1 to 999999 and refuses "0", "-5" and
      // "1.5".
      if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos ||
          std::stol(text) < 1) {
        error = "--timeout needs a number of seconds";
        return false;
      }
      o.timeout = std::chrono::seconds(std::stol(text));
    } else if (word == "--quiet" || word == "-q") {
      o.quiet = true;
    } else if (word == "--out") {
      if (!value(o.out)) return false;
    } else if (word == "--force") {
      o.force = true;
    } else if (word == "--repeat") {
      o.repeat = true;
    } else if (word == "--backup-dir") {
      if (!value(o.backupDir)) return false;
    } else if (word == "--report") {
      // Known options were matched above, so this catches the rest that begin with '-'. The first
      // word of send's command is exempt and may begin with '-'; a later one may not. A lone "-"
      // counts as an ordinary word.
      if (!value(o.report)) return false;
    } else if (word.size() > 1 && word[0] == '-' && !(o.command == "send" && o.arguments.empty())) {
      error = "unknown option " + word;
      return false;
    } else if (o.command.empty()) {
      if (!IsCommand(word)) {
        error = "unknown command " + word;
        return false;
      }
      o.command = word;
    } else if (o.arguments.size() < ArgumentsOf(o.command)) {
      o.arguments.push_back(word);
    } else if (o.command == "send") {
      // The list cannot be empty here, since the branch above stores send's first word. "send c 66
      // 0" thus ends as the single argument "c 66 0"; an option recognised in between is taken out
      // of it.
      o.arguments.back() += " " + word;  // a command of several words, unquoted
    } else {
      error = "too many arguments: " + word;
      return false;
    }
  }
  // Help and version need no command, so they skip the checks below. A mistake found in the loop
  // still wins: "--help --bogus" fails.
  if (o.help || o.version) return true;
  if (o.command.empty()) {
    error = "no command (see --help)";
    return false;
  }
  if (o.arguments.size() < ArgumentsOf(o.command)) {
    error = o.command + " needs " + (o.command == "send" ? "a command" : "a file");
    return false;
  }
  // The loop accepts --port any number of times because the command may come after it; the limit
  // can be judged only now.
  const bool onePort = o.command != "apply" && o.command != "ports";
  if (onePort && o.ports.size() > 1) {
    error = o.command + " takes one --port";
    return false;
  }
  // Refuses an option that belongs to another command: "read --force" gives "--force is an option
  // of write". Checked after the loop, since the option may precede the command.
  const auto only = [&](bool given, const char* option, const char* command) {
    if (given && o.command != command) {
      error = std::string(option) + " is an option of " + command;
      return false;
    }
    return true;
  };
  // The chain stops at the first misuse, so error names that one. Whether an option was given is
  // judged by its value: a text that is not empty, a flag that is set, a backup folder other than
  // ".".
  return only(!o.out.empty(), "--out", "read") && only(o.force, "--force", "write") &&
         only(o.repeat, "--repeat", "apply") && only(!o.report.empty(), "--report", "apply") &&
         only(o.backupDir != ".", "--backup-dir", "apply");
}

// The streams are used for as long as the object lives, so they must outlive it.
TOutput::TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal)
    : out_(out), err_(err), quiet_(quiet), terminal_(terminal) {}

// The caller must hold mutex_. Locking here would deadlock, because Result and Error call this
// with the mutex already taken and std::mutex is not recursive.
void TOutput::ClearProgressLine() {
  if (!progressShown_) return;
  err_ << "\r\033[K" << std::flush;
  progressShown_ = false;
}

// Wipes the progress line first, or the result would be appended to it on a terminal. The flush
// hands the line over at once, so it is not held in the buffer if the program is stopped later.
void TOutput::Result(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  out_ << line << '\n' << std::flush;
}

void TOutput::Error(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  err_ << "kavo-cli: " << line << '\n' << std::flush;
}

// On a terminal one line is redrawn in place; elsewhere a line is written when a port's phase
// changes, so a redirected output is not filled with repeats.
void TOutput::Progress(const std::string& port, const TSessionProgress& progress) {
  if (quiet_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string phase = SessionPhaseName(progress.phase);
  if (terminal_) {
    static const char kSpinner[] = {'|', '/', '-', '\\'};
    std::string line = port + ": " + phase;
    if (progress.phase == TSessionPhase::Reading && progress.readAllStep > 0) {
      line += " step " + std::to_string(progress.readAllStep);
    } else if (progress.phase == TSessionPhase::Writing && progress.writeAllBudget > 0) {
      line += ", " + std::to_string(progress.writeAllBudget) + " writes left at most";
    } else {
      // Without a count to show, the spinner moves one step per call. All ports share spinner_.
      // The std::string is needed: adding a char to a literal would move the pointer instead of
      // joining text.
      line += std::string(" ") + kSpinner[spinner_++ % 4];
    }
    // Erasing before writing removes the tail of a longer earlier line. No newline follows, so
    // with several ports the latest report replaces the one before.
    err_ << "\r\033[K" << line << std::flush;
    progressShown_ = true;
    return;
  }
  // Not a terminal: one line per phase and port.
  for (auto& [known, last] : lastPhase_) {
    if (known != port) continue;
    // Compared with the last phase of this port alone: a phase that comes back after another one
    // is printed again.
    if (last == phase) return;
    last = phase;
    err_ << port << ": " << phase << '\n' << std::flush;
    return;
  }
  lastPhase_.emplace_back(port, phase);
  err_ << port << ": " << phase << '\n' << std::flush;
}

bool TOutput::OpenLog(const std::string& path) {
  // Created through open because a standard stream cannot set permissions: a new file is readable
  // and writable by its owner alone. A file that exists is emptied but keeps its permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // Opened again by name as a stream, in append mode, so that writing continues at the end of the
  // file.
  log_.open(path, std::ios::binary | std::ios::app);
  return log_.is_open();
}

// Does nothing when no log is open, so callers need not check whether --log was given.
void TOutput::Log(const std::string& port, const std::string& text, bool markPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!log_.is_open()) return;
  if (!markPort) {
    log_ << text << std::flush;
    return;
  }
  // Trace texts are whole lines; each gets its port.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // end is one past the newline, so each piece keeps its own: "a\nb\n" from port P becomes "P:
    // a\n" and "P: b\n", with no empty piece after the last. Empty text writes nothing.
    end = end == std::string::npos ? text.size() : end + 1;
    log_ << port << ": " << text.substr(start, end - start);
    start = end;
  }
  log_ << std::flush;
}

// The port is passed separately because options may hold several, while a session has one.
TSessionSettings SessionSettings(const TOptions& o, const std::string& port) {
  TSessionSettings settings;
  settings.port = port;
  settings.normalMode = o.normalMode;
  settings.standardLayout = o.standardLayout;
  settings.language = o.language;
  settings.simulate = o.simulate;
  settings.simulatedProfile = o.simulatedProfile;
  std::error_code error;
  // The error_code form does not throw: where the link cannot be read, simulatorProgram keeps its
  // default and the rest is still filled in.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (!error) settings.simulatorProgram = FindSimulatorProgram(self);
  settings.dataFolders = ProgramDataFolders();
  settings.handsetTimeout = o.timeout;
  return settings;
}

std::string PortLabel(const TProgrammingSession& session) {
  const std::string port = session.Port();
  return port.empty() ? "cradle" : port;
}

// Reports and returns the code in one step, so a caller can write "return Failed(...)". The
// message is taken from the session, so call it before the session is used further.
int Failed(const TProgrammingSession& session, TOutput& output, TSessionResult result) {
  output.Error(PortLabel(session) + ": " + session.Message());
  return ExitCodeOf(result);
}

// The session lives on this function's stack: work must not keep the reference after it returns.
// When the connection fails, work is not called and the exit code comes from the result.
int WithConnectedSession(const TOptions& options, TOutput& output,
                         const std::function<int(TProgrammingSession&)>& work) {
  TProgrammingSession session(SessionSettings(options, options.ports.empty() ? "" : options.ports[0]));
  // Attached before Connect, so that connecting already shows progress, is logged and can be
  // stopped. The empty label makes the callbacks ask the session for its port.
  Attach(session, output, options, "");
  const TSessionResult result = session.Connect();
  if (result != TSessionResult::Ok) return Failed(session, output, result);
  return work(session);
}

// The callbacks hold references to session and output, so both must stay in place while the
// session can call them. The label is copied, as the parameter may be gone by then.
void Attach(TProgrammingSession& session, TOutput& output, const TOptions& options,
            const std::string& portLabel) {
  const bool markPort = options.ports.size() > 1;
  session.OnProgress = [&session, &output, portLabel](const TSessionProgress& progress) {
    // PortLabel is asked at each call, so the text changes from "cradle" to the port's name as
    // soon as the session has one.
    output.Progress(portLabel.empty() ? PortLabel(session) : portLabel, progress);
  };
  session.OnTrace = [&session, &output, portLabel, markPort](const std::string& text) {
    output.Log(portLabel.empty() ? PortLabel(session) : portLabel, text, markPort);
  };
  session.StopRequested = [] { return StopFlag().load(); };
}

// Help and version return before the log is opened, so they leave an existing log file as it was.
// Usage errors go straight to err, because TOutput needs the parsed options.
int RunCli(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
           bool terminal) {
  TOptions options;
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
  TOutput output(out, err, options.quiet, terminal);
  if (!options.logFile.empty() && !output.OpenLog(options.logFile)) {
    output.Error("cannot create the log file " + options.logFile);
    return kExitFileOrUsage;
  }
  try {
    if (options.command == "ports") return RunPorts(options, output);
    if (options.command == "read") return RunRead(options, output);
    if (options.command == "write") return RunWrite(options, output);
    if (options.command == "apply") return RunApply(options, output);
    // What remains is send: ParseOptions has refused an empty or unknown command.
    return RunSend(options, output);
  } catch (const std::exception& failure) {
    output.Error(std::string("internal error: ") + failure.what());
    return kExitFileOrUsage;
  }
}

}  // namespace cli
