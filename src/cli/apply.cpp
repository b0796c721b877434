// kavo-cli apply: a template onto handset after handset. For each one: identify, back
// up its settings, apply the template, write all, read all again and compare every
// applied setting; one result line and one report row per handset. With several
// ports one loop per cradle runs in its own thread.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/cli.h"
#include "config/config_files.h"
#include "xml/xml_access.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// A backup never replaces an earlier one: the same handset twice gets "_2", "_3"...
std::string BackupPath(const std::string& folder, const std::string& proposed) {
  const fs::path base = fs::path(folder) / proposed;
  std::error_code error;
  if (!fs::exists(base, error)) return base.string();
  for (int n = 2;; ++n) {
    const fs::path next = fs::path(folder) / (base.stem().string() + "_" + std::to_string(n) +
                                              base.extension().string());
    if (!fs::exists(next, error)) return next.string();
  }
}

struct TRow {
  std::string port, serial, check, firmware, time, seconds, result, differences, backup;
};

class TReport {
public:
  bool Open(const std::string& path) {
    if (path.empty()) return true;
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) return false;
    file_ << "port,serial_number,check_character,firmware,time,seconds,result,differences,backup_file\n"
          << std::flush;
    return true;
  }
  // Written at once: an interrupted run keeps every row so far.
  void Add(const TRow& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.is_open()) return;
    for (const std::string* field : {&r.port, &r.serial, &r.check, &r.firmware, &r.time,
                                     &r.seconds, &r.result, &r.differences}) {
      file_ << CsvField(*field) << ',';
    }
    file_ << CsvField(r.backup) << '\n' << std::flush;
  }

private:
  std::mutex mutex_;
  std::ofstream file_;
};

struct TLoopOutcome {
  int programmed = 0;
  int differing = 0;
  bool interrupted = false;  ///< a handset begun was stopped before it was done
  TSessionResult last = TSessionResult::Ok;  ///< how the loop ended
};

TLoopOutcome RunLoop(const TOptions& options, const std::string& port, TOutput& output,
                     TReport& report) {
  TLoopOutcome outcome;
  const std::string& templateFile = options.arguments[0];
  TProgrammingSession session(SessionSettings(options, port));
  Attach(session, output, options, port);
  const auto label = [&] { return port.empty() ? PortLabel(session) : port; };
  const std::vector<std::string> elements = TemplateElementNames(options.layout == TLayoutChoice::Vyx);

  // Stopped while a handset that came in was identified and being read: it was begun.
  const auto begunAndStopped = [&](TSessionResult r) {
    return r == TSessionResult::Interrupted && session.Connected();
  };
  TSessionResult result = session.Connect();
  // In the repeat loop a cradle without a handset yet is waited on, without limit.
  if (options.repeat && result == TSessionResult::NoHandset) {
    session.StopTimeLimit();
    result = session.WaitForNextHandset();
  }
  bool nextStopped = begunAndStopped(result);
  while (result == TSessionResult::Ok) {
    // With --repeat the time limit is each handset's.
    if (options.repeat) session.StartTimeLimit();
    const auto start = std::chrono::steady_clock::now();
    TRow row;
    row.port = label();
    row.serial = session.SerialText();
    row.check = session.CheckCharacter();
    row.firmware = session.Firmware();
    row.time = Now();
    row.backup = BackupPath(options.backupDir, session.ProposedFileName());
    std::vector<std::string> differences;
    std::string notes;
    result = session.Save(row.backup);
    if (result != TSessionResult::Ok) {
      // No handset is programmed without its backup.
      row.backup.clear();
      row.result = "backup failed: " + session.Message();
    } else if ((result = session.ApplyTemplate(templateFile)) != TSessionResult::Ok) {
      row.result = "template failed: " + session.Message();
    } else {
      result = session.WriteAndVerify(elements, differences);
      row.result = result == TSessionResult::Ok                 ? "OK"
                   : result == TSessionResult::VerifyDifference ? "DIFFERS"
                   : result == TSessionResult::Interrupted
                       ? "INTERRUPTED: " + session.Message() + "; not verified"
                   : result == TSessionResult::NoHandset && session.PastTimeLimit()
                       ? "TIME LIMIT: " + session.Message() + "; not verified"
                       : std::string(SessionResultName(result)) + ": " + session.Message();
      if (result == TSessionResult::Ok || result == TSessionResult::VerifyDifference) {
        notes = WriteNotes(templateFile, session);
      }
    }
    row.differences = Joined(differences);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    row.seconds = text;
    report.Add(row);
    output.Result(row.port + ": " + row.serial + " " + row.check + " " + row.time + " " +
                  row.seconds + " s " + row.result +
                  (differences.empty() ? "" : ": " + row.differences) + notes);
    if (result == TSessionResult::Ok || result == TSessionResult::VerifyDifference) {
      ++outcome.programmed;
      if (result == TSessionResult::VerifyDifference) ++outcome.differing;
    }
    outcome.last = result;
    if (result == TSessionResult::Interrupted) outcome.interrupted = true;
    if (result == TSessionResult::FileError || result == TSessionResult::Interrupted) break;
    if (!options.repeat) break;
    // A handset not done within the time limit ends the loop.
    if (result == TSessionResult::NoHandset && session.PastTimeLimit()) break;
    // The next handset: this one leaves the cradle ("r6"), the next one is identified;
    // neither wait has a limit.
    session.StopTimeLimit();
    if (result != TSessionResult::NoHandset) result = session.WaitUntilHandsetLeaves();
    if (result == TSessionResult::Ok || result == TSessionResult::NoHandset) {
      result = session.WaitForNextHandset();
      nextStopped = begunAndStopped(result);
    }
  }
  if (nextStopped) {
    // Its row says that nothing was written to it.
    TRow row;
    row.port = label();
    row.serial = session.SerialText();
    row.check = session.CheckCharacter();
    row.firmware = session.Firmware();
    row.time = Now();
    row.seconds = "0.0";
    row.result = "INTERRUPTED: " + session.Message() + "; nothing written";
    report.Add(row);
    output.Result(row.port + ": " + row.serial + " " + row.check + " " + row.time + " " +
                  row.seconds + " s " + row.result);
    outcome.interrupted = true;
  }
  if (result != TSessionResult::Ok && outcome.last == TSessionResult::Ok) outcome.last = result;
  if (result != TSessionResult::Ok && result != TSessionResult::Interrupted &&
      outcome.programmed == 0) {
    output.Error(label() + ": " + session.Message());
  }
  return outcome;
}

const TOptionRow kApplyOptions[] = {
    {"--repeat", nullptr, TOptionValue::None, nullptr, nullptr,
     [](TOptions& o, const std::string&, std::string&) {
       o.repeat = true;
       return true;
     },
     [](const TOptions& o) { return o.repeat; }},
    {"--backup-dir", nullptr, TOptionValue::Word, "D", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.backupDir = value;
       return true;
     },
     [](const TOptions& o) { return o.backupDir != "."; }},
    {"--report", nullptr, TOptionValue::Word, "FILE.csv", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.report = value;
       return true;
     },
     [](const TOptions& o) { return !o.report.empty(); }},
};

int RunApply(const TOptions& options, TOutput& output) {
  // The template is read once before any handset is touched: a broken one stops here.
  XmlResult parsed;
  XmlParseFile(options.arguments[0], kConfigRootElement, parsed);
  if (parsed.Failed()) {
    output.Error(options.arguments[0] + ": " + XmlErrorText(parsed.code));
    return kExitFileOrUsage;
  }
  std::error_code error;
  fs::create_directories(options.backupDir, error);
  if (!fs::is_directory(options.backupDir, error)) {
    output.Error("the backup folder " + options.backupDir + " cannot be created");
    return kExitFileOrUsage;
  }
  TReport report;
  if (!report.Open(options.report)) {
    output.Error("cannot create the report " + options.report);
    return kExitFileOrUsage;
  }

  std::vector<std::string> ports = options.ports;
  if (ports.empty()) ports.push_back("");
  std::vector<TLoopOutcome> outcomes(ports.size());
  if (ports.size() == 1) {
    outcomes[0] = RunLoop(options, ports[0], output, report);
  } else {
    std::vector<std::thread> loops;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      loops.emplace_back([&, i] {
        try {
          outcomes[i] = RunLoop(options, ports[i], output, report);
        } catch (const std::exception& failure) {
          output.Error(ports[i] + ": internal error: " + failure.what());
          outcomes[i].last = TSessionResult::UsageError;
        }
      });
    }
    for (std::thread& loop : loops) loop.join();
  }

  // The worst outcome decides. With --repeat, Ctrl-C is the normal end.
  int code = kExitOk;
  const auto worse = [&](int candidate) {
    static const int kOrder[] = {kExitOk, kExitInterrupted, kExitDifference, kExitNoHandset,
                                 kExitPortError, kExitFileOrUsage};
    int have = 0, want = 0;
    for (int i = 0; i < 6; ++i) {
      if (kOrder[i] == code) have = i;
      if (kOrder[i] == candidate) want = i;
    }
    if (want > have) code = candidate;
  };
  for (const TLoopOutcome& o : outcomes) {
    if (o.differing > 0) worse(kExitDifference);
    if (o.last == TSessionResult::Interrupted) {
      // With --repeat Ctrl-C is the normal end, unless it stopped a handset begun.
      if (!options.repeat || o.interrupted) worse(kExitInterrupted);
    } else if (o.last != TSessionResult::VerifyDifference) {
      worse(ExitCodeOf(o.last));
    }
  }
  return code;
}

}  // namespace

const TCommandRow kApplyCommand = {
    .name = "apply",
    .argument = "TEMPLATE",
    .argumentWhat = "a file",
    .freeText = false,
    .severalPorts = true,
    .options = kApplyOptions,
    .help = "for each handset: identify, back up its settings, apply\n"
            "the template, write all, read back and verify; one result\n"
            "line per handset. --repeat waits for the next handset\n"
            "after each one leaves the cradle, until Ctrl-C. Several\n"
            "--port: one loop per cradle, all at once",
    .run = RunApply,
};

}  // namespace cli
