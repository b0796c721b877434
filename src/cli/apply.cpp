// kavo-cli apply: a template onto handset after handset. For each one: identify, back
// up its settings, apply the template, write all, read all again and compare every
// applied setting; one result line and one report row per handset. With several
// ports one loop per cradle runs in its own thread.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/backup_file.h"
#include "cli/cli.h"
#include "cli/preview.h"
#include "cli/register_use.h"
#include "config/config_files.h"
#include "text/escape.h"
#include "xml/xml_access.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// The time of a row: ISO 8601 date and time ("2026-12-18 03:26:54", local time), which
// spreadsheets read as a date and time.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The backup's name and its reservation are the window's (app/backup_file.h).
std::string BackupName(const TProgrammingSession& session) {
  return backup_file::Name(session.SerialText(), session.SerialNumber());
}

// Why a handset was lost, as its row says it after "LOST: ".
std::string LostReason(const std::string& message) {
  const std::string lost = "the handset was lost: ";
  return message.rfind(lost, 0) == 0 ? message.substr(lost.size()) : message;
}

// The serial number as a report field: a spreadsheet reads a field of digits as a
// number and drops its leading zeros, so the digits go in as the text formula
// ="031620123456" (quoted as a CSV field), which LibreOffice Calc, gnumeric and Excel
// show as the text 031620123456. Anything else is an ordinary field.
std::string SerialField(const std::string& serial) {
  if (serial.empty() || serial.find_first_not_of("0123456789") != std::string::npos) {
    return CsvField(serial);
  }
  return "\"=\"\"" + serial + "\"\"\"";
}

struct TRow {
  std::string port, serial, check, firmware, time, seconds, result, differences, backup;
};

// A row begun for the handset the session identified, on the port of that label, now.
TRow RowOf(const TProgrammingSession& session, const std::string& port) {
  TRow row;
  row.port = port;
  row.serial = session.SerialText();
  row.check = session.CheckCharacter();
  row.firmware = session.Firmware();
  row.time = Now();
  return row;
}

const char* const kReportHeader =
    "port,serial_number,check_character,firmware,time,seconds,result,differences,backup_file";

class TReport {
public:
  explicit TReport(TOutput& output) : output_(output) {}
  ~TReport() {
    if (fd_ >= 0) ::close(fd_);
  }
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  bool Open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    TOwnFile file;
    if (!OpenOwnFile(path, TOwnFileKind::Report, kReportHeader, file, error)) return false;
    fd_ = file.fd;
    path_ = file.path;
    if (!file.note.empty()) output_.Error(file.note);
    return true;
  }
  // Written at once: an interrupted run keeps every row so far. A row that cannot be
  // written ends the command (exit 4) once the handset under way is done.
  void Add(const TRow& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) return;
    std::string line;
    const std::string serial = SerialField(r.serial);
    // The serial number is the one field written as a formula (="..."), which keeps
    // it text; every other field is kept from being one.
    line += CsvField(r.port) + ',' + serial + ',';
    for (const std::string* field :
         {&r.check, &r.firmware, &r.time, &r.seconds, &r.result, &r.differences}) {
      line += CsvField(*field) + ',';
    }
    line += CsvField(r.backup) + '\n';
    if (WriteWhole(fd_, line)) return;
    output_.FileFailed("the report " + path_ + " cannot be written: " + std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
  }

private:
  TOutput& output_;
  std::mutex mutex_;
  int fd_ = -1;
  std::string path_;
};

struct TLoopOutcome {
  int programmed = 0;
  int differing = 0;
  int done = 0;      ///< handsets with a result line
  int ok = 0;
  int lost = 0;      ///< left the cradle, stopped answering, or out of time, under way
  double seconds = 0;  ///< the time of the handsets done, together
  bool interrupted = false;  ///< a handset begun was stopped before it was done
  bool registerStopped = false;  ///< --require-register: the register took no record
  TSessionResult last = TSessionResult::Ok;  ///< how the loop ended
};

TLoopOutcome RunLoop(const TOptions& options, const std::string& port, TOutput& output,
                     TReport& report, TRecorder& recorder) {
  TLoopOutcome outcome;
  const std::string& templateFile = options.arguments[0];
  const std::string templateHash = handset_register::Sha256Hex(FileBytes(templateFile));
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
    TRow row = RowOf(session, label());
    if (options.dryRun) {
      // A preview: no backup, no row, nothing written.
      TPreview preview;
      result = Preview(session, elements, [&] { return session.ApplyTemplate(templateFile); }, true,
                       preview);
      if (result == TSessionResult::Ok) {
        ShowPreview(output,
                    row.port + ": " + row.serial + " " + row.check + ": dry run, nothing written: " +
                        std::to_string(preview.changes.size()) + " setting(s) would change",
                    preview, true);
      } else {
        output.Result(row.port + ": " + row.serial + " " + row.check + " " +
                      SessionResultName(result) + ": " + session.Message());
      }
    } else {
      TOperationDraft draft = BeginOperation(handset_register::TOperationKind::Apply, label());
      draft.started = start;
      TakeHandset(draft.operation, session);
      draft.operation.beforeDocument = session.DocumentBytes();
      draft.operation.templateName = templateFile;
      draft.operation.templateHash = templateHash;
      const std::map<std::string, std::string> held = session.ElementValues(elements);
      std::string reserveError;
      row.backup = backup_file::Reserve(options.backupDir, BackupName(session), reserveError);
      std::vector<std::string> differences;
      std::string notes;
      result = row.backup.empty() ? TSessionResult::FileError : session.Save(row.backup);
      if (result != TSessionResult::Ok) {
        // No handset is programmed without its backup; the name taken for it goes again.
        if (!row.backup.empty()) ::unlink(row.backup.c_str());
        row.backup.clear();
        row.result = "backup failed: " + (reserveError.empty() ? session.Message() : reserveError);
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
                     : result == TSessionResult::NoHandset
                         ? "LOST: " + LostReason(session.Message()) + "; not verified"
                         : std::string(SessionResultName(result)) + ": " + session.Message();
        if (result == TSessionResult::Ok || result == TSessionResult::VerifyDifference) {
          notes = WriteNotes(templateFile, session);
          draft.operation.afterDocument = session.DocumentBytes();
          draft.operation.differences = Differences(session.ChangeListSince(held, elements));
        }
      }
      draft.operation.result = ResultWord(result);
      recorder.Record(std::move(draft), ExitCodeOf(result));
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
      ++outcome.done;
      outcome.seconds += seconds;
      if (result == TSessionResult::Ok) ++outcome.ok;
      if (result == TSessionResult::NoHandset) ++outcome.lost;
    }
    outcome.last = result;
    if (result == TSessionResult::Interrupted) outcome.interrupted = true;
    if (result == TSessionResult::FileError || result == TSessionResult::Interrupted) break;
    if (!output.FileFailure().empty()) break;  // the log or the report cannot be written
    // --require-register: no handset is programmed that the register cannot take.
    if (options.requireRegister && recorder.Failed()) {
      outcome.registerStopped = true;
      break;
    }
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
    TRow row = RowOf(session, label());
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
    output.Error(FailureText(session, result));
  }
  return outcome;
}

// The end of a run: "3 handset(s) done: 2 OK, 1 differing, 0 lost, 0 failed; 6.1 s
// per handset, 9.4 s in all".
std::string SummaryLine(const std::vector<TLoopOutcome>& outcomes,
                        std::chrono::steady_clock::time_point started) {
  TLoopOutcome all;
  for (const TLoopOutcome& o : outcomes) {
    all.done += o.done;
    all.ok += o.ok;
    all.differing += o.differing;
    all.lost += o.lost;
    all.seconds += o.seconds;
  }
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char times[96];
  if (all.done > 0) {
    std::snprintf(times, sizeof times, "; %.1f s per handset, %.1f s in all", all.seconds / all.done, total);
  } else {
    std::snprintf(times, sizeof times, "; %.1f s in all", total);
  }
  const int failed = all.done - all.ok - all.differing - all.lost;
  return "apply: " + std::to_string(all.done) + " handset(s) done: " + std::to_string(all.ok) + " OK, " +
         std::to_string(all.differing) + " differing, " + std::to_string(all.lost) + " lost, " +
         std::to_string(failed) + " failed" + times;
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
    {"--dry-run", nullptr, TOptionValue::None, nullptr, nullptr, SetDryRun, DryRunGiven},
};

int RunApply(const TOptions& options, TOutput& output) {
  // The template is read once before any handset is touched: a broken one stops here.
  XmlResult parsed;
  XmlParseFile(options.arguments[0], kConfigRootElement, parsed);
  if (parsed.Failed()) {
    output.Error(options.arguments[0] + ": " + XmlErrorText(parsed.code));
    return kExitFileOrUsage;
  }
  // A preview writes nothing: no report, no backup.
  if (options.dryRun && (!options.report.empty() || options.backupDir != ".")) {
    output.Error("apply --dry-run writes nothing: no --report, no --backup-dir");
    return kExitFileOrUsage;
  }
  // So is a report kavo-cli may not write to: before any cradle is touched.
  TReport report(output);
  std::string reportError;
  if (!report.Open(options.report, reportError)) {
    output.Error(reportError);
    return kExitFileOrUsage;
  }
  // The register too: with --require-register one that cannot be opened stops here.
  TRecorder recorder;
  if (!options.dryRun && !recorder.Open(options, output)) return kExitRegister;
  std::error_code error;
  if (!options.dryRun) fs::create_directories(options.backupDir, error);
  if (!options.dryRun && !fs::is_directory(options.backupDir, error)) {
    output.Error("the backup folder " + options.backupDir + " cannot be created");
    return kExitFileOrUsage;
  }

  std::vector<std::string> ports = options.ports;
  if (ports.empty()) ports.push_back("");
  std::vector<TLoopOutcome> outcomes(ports.size());
  output.SetPorts(ports);
  const auto started = std::chrono::steady_clock::now();
  if (ports.size() == 1) {
    outcomes[0] = RunLoop(options, ports[0], output, report, recorder);
  } else {
    std::vector<std::thread> loops;
    for (std::size_t i = 0; i < ports.size(); ++i) {
      loops.emplace_back([&, i] {
        try {
          outcomes[i] = RunLoop(options, ports[i], output, report, recorder);
        } catch (const std::exception& failure) {
          output.Error(ports[i] + ": internal error: " + failure.what());
          outcomes[i].last = TSessionResult::UsageError;
        }
      });
    }
    for (std::thread& loop : loops) loop.join();
  }
  output.EndProgress();
  if (!options.dryRun) output.Summary(SummaryLine(outcomes, started));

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
  if (options.dryRun) return code;
  // --require-register stopped a loop: the run did not end as asked.
  for (const TLoopOutcome& o : outcomes) {
    if (o.registerStopped && (code == kExitOk || code == kExitDifference)) code = kExitRegister;
  }
  return recorder.End(options, code);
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
            "--port: one loop per cradle, all at once. Backups are\n"
            "named by the full serial number and never replaced; an\n"
            "existing report is added to only when it has the same\n"
            "columns. A summary of the handsets ends the run; with\n"
            "several cradles a terminal shows a line for each.\n"
            "--dry-run: per handset the settings that would\n"
            "change (read -> template) and the write commands; no\n"
            "backup, no report, nothing written",
    .run = RunApply,
};

}  // namespace cli
