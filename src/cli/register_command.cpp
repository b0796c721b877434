// kavo-cli register: the register's operations out as CSV or JSON (export), and the
// backups and reports of earlier apply runs in (import).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "cli/cli.h"
#include "cli/register_use.h"
#include "config/config_files.h"
#include "text/escape.h"
#include "xml/xml_access.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Turns the register into text, and turns folders of apply reports and backups into register
// entries. RunRegister checks the action and its options before it opens the register, then hands
// it to Export or Import. Import works through the reports before the loose backups, because the
// rows tell it which backups are already used and which check character belongs to a serial
// number. CsvFields splits a report's line and ReportText then takes off the marks put on for
// spreadsheets. The column order here must match the fields array in Export.
const char* const kExportHeader =
    "id,time_utc,serial,manufacturer,kind,result,exit_code,duration_ms,workstation,user,port,"
    "template,template_sha256,before_sha256,after_sha256,differences,uid";

std::string Hash(const std::string& document) {
  return document.empty() ? "" : handset_register::Sha256Hex(document);
}

// RunRegister has made sure that exactly one format was asked for, so not json means csv. A failed
// query ends before any result line is written.
int Export(const TOptions& options, TOutput& output, handset_register::IRegister& reg) {
  handset_register::TExportFilter filter;
  if (!options.since.empty()) filter.sinceUtc = UtcTimeBound(options.since, false);
  std::vector<handset_register::TOperation> operations;
  std::string error;
  if (!reg.Export(filter, operations, error)) {
    output.Error("the register " + reg.Location() + ": " + error);
    return kExitRegister;
  }
  // The documents hold the access code and the PIN: only their SHA-256 goes out.
  // One operation a line (result lines are single lines).
  if (options.json) {
    output.Result("[");
    for (std::size_t i = 0; i < operations.size(); ++i) {
      // Every element but the last gets the comma. With no operations the two brackets still make
      // a valid empty array.
      output.Result(OperationJson(operations[i]) + (i + 1 < operations.size() ? "," : ""));
    }
    output.Result("]");
    return kExitOk;
  }
  output.Result(kExportHeader);
  for (const handset_register::TOperation& o : operations) {
    const std::string fields[] = {std::to_string(o.id), o.timeUtc, o.serial, o.manufacturer,
                                  handset_register::OperationKindName(o.kind), o.result,
                                  std::to_string(o.exitCode), std::to_string(o.durationMs),
                                  o.workstation, o.user, o.port, o.templateName, o.templateHash,
                                  Hash(o.beforeDocument), Hash(o.afterDocument),
                                  DifferencesText(o.differences), o.uid};
    std::string line;
    // An empty line means that no field has been added yet. This works because the first field is
    // the id, whose text is not empty; an empty first column would lose its comma.
    for (const std::string& field : fields) line += (line.empty() ? "" : ",") + CsvField(field);
    output.Result(line);
  }
  return kExitOk;
}

// ---- import ----

// The fields of one CSV line (quotes as CsvField writes them).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote, and the extra ++i steps over its
      // second half. So "a ""b""",c gives the fields a "b" and c. The test must come before the
      // closing-quote case, which would otherwise take the first of the pair.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// A report's field as it was before CsvField kept it from being a formula; the serial
// number's text formula ="0316..." gives its digits.
std::string ReportText(std::string field) {
  // The length test keeps a bare =" from counting its one quote as both opening and closing. For
  // ="123", six characters long, substr(2, 3) gives 123.
  if (field.size() >= 3 && field.rfind("=\"", 0) == 0 && field.back() == '"') {
    return field.substr(2, field.size() - 3);
  }
  if (field.size() >= 2 && field[0] == '\'' && std::string("=+-@").find(field[1]) != std::string::npos) {
    return field.substr(1);
  }
  return field;
}

// A report's local time ("2026-12-18 03:26:54") in UTC; "" when it is none.
std::string LocalToUtc(const std::string& local) {
  std::tm tm{};
  int consumed = 0;
  // %n gives how many characters were read; comparing it with the length refuses text after the
  // seconds. It is not counted in sscanf's result, hence 6.
  if (std::sscanf(local.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
      consumed != static_cast<int>(local.size())) {
    return "";
  }
  // struct tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. With
  // tm_isdst at -1, mktime works out itself whether summer time held on that date; at UTC+1,
  // 03:26:54 becomes 02:26:54Z.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  std::tm utc{};
  char text[32] = "";
  if (when == -1 || !gmtime_r(&when, &utc)) return "";
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string FileTimeUtc(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return UtcNow();
  std::tm utc{};
  char text[32] = "";
  if (!gmtime_r(&info.st_mtime, &utc)) return UtcNow();
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A report row's result as the register words it, and the exit code apply gave it.
std::pair<std::string, int> ReportResult(const std::string& result) {
  // OK and DIFFERS must match whole, the others by their beginning, so text after the word does
  // not matter. An interrupted run and a lost handset share the word lost and differ only in the
  // exit code.
  if (result == "OK") return {"ok", kExitOk};
  if (result == "DIFFERS") return {"differs", kExitDifference};
  if (result.rfind("INTERRUPTED", 0) == 0) return {"lost", kExitInterrupted};
  if (result.rfind("LOST", 0) == 0 || result.rfind("TIME LIMIT", 0) == 0) return {"lost", kExitNoHandset};
  return {"failed", kExitFileOrUsage};
}

// "cb_range_off: wrote 'false', read 'true'; rangeal: ..." as the register's differences.
std::vector<handset_register::TDifference> ReportDifferences(const std::string& text) {
  std::vector<handset_register::TDifference> differences;
  std::size_t at = 0;
  while (at < text.size()) {
    // Cuts at each "; ", and the last part runs to the end of the text; at then lies past the end
    // and stops the loop. A part splits at its first ": ", so cb_range_off becomes the setting and
    // the wrote/read text goes into after. before stays empty, by which DifferencesText knows to
    // print such a finding unchanged.
    std::size_t end = text.find("; ", at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    const std::size_t colon = part.find(": ");
    if (colon == std::string::npos) {
      differences.push_back({part, "", ""});
    } else {
      differences.push_back({part.substr(0, colon), "", part.substr(colon + 2)});
    }
    at = end + 2;
  }
  return differences;
}

// The serial number a configuration file names ("" when none or not a configuration).
std::string BackupSerial(const std::string& bytes) {
  XmlResult parsed;
  const CXmlNode root = XmlParseBuffer(bytes.data(), bytes.size(), kConfigRootElement, parsed);
  if (parsed.Failed() || root.IsEmpty()) return "";
  const CXmlNode serial = root.Child("serialnumber");
  return serial.IsEmpty() ? "" : serial.Attribute("value").value_or("");
}

// Bad rows, foreign CSV files and operations the register refuses are reported and passed over, so
// one of them does not stop the rest. Only the refused operations turn the exit code into
// kExitRegister.
int Import(const TOptions& options, TOutput& output, handset_register::IRegister& reg) {
  const fs::path folder = options.arguments[1];
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    output.Error(folder.string() + ": not a folder");
    return kExitFileOrUsage;
  }
  std::vector<fs::path> reports, backups;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".csv") reports.push_back(entry.path());
    if (name.rfind("config_", 0) == 0 && entry.path().extension() == ".xml") backups.push_back(entry.path());
  }
  // The order of a directory iterator is unspecified; sorting gives the same order of recording
  // and messages on each run.
  std::sort(reports.begin(), reports.end());
  std::sort(backups.begin(), backups.end());

  int recorded = 0, failed = 0;
  const auto record = [&](handset_register::TOperation& operation, const std::string& what) {
    std::string why;
    if (reg.Record(operation, why)) {
      ++recorded;
    } else {
      ++failed;
      output.Error(what + ": not recorded: " + why);
    }
  };
  const std::string workstation = BeginOperation(handset_register::TOperationKind::Apply, "").operation.workstation;
  // Names of the backups a row has taken as its document before the apply; the second loop leaves
  // them out, so they are not recorded again as reads.
  std::set<std::string> backupsOfRows;
  std::map<std::string, std::string> serialOfDigits;  // 12 digits -> with check character

  // The reports first: each row is an apply with its backup as the document before it.
  for (const fs::path& report : reports) {
    std::ifstream in(report, std::ios::binary);
    std::string header;
    std::getline(in, header);
    if (!header.empty() && header.back() == '\r') header.pop_back();
    if (CsvFields(header) != CsvFields("port,serial_number,check_character,firmware,time,seconds,"
                                       "result,differences,backup_file")) {
      output.Error(report.string() + ": not a report of apply, left out");
      continue;
    }
    int lineNo = 1;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      if (line.empty() || line == "\r") continue;
      const std::vector<std::string> f = CsvFields(line);
      const std::string where = report.string() + " line " + std::to_string(lineNo);
      // f[0] to f[8] are read below without further checks, so this count must stay equal to the
      // number of header columns.
      if (f.size() != 9) {
        output.Error(where + ": not a row of the report, left out");
        continue;
      }
      handset_register::TOperation o;
      const std::string digits = ReportText(f[1]), check = ReportText(f[2]);
      o.serial = check.empty() ? digits : digits + " " + check;
      if (digits.empty()) continue;  // no handset identified: nothing to record
      serialOfDigits[digits] = o.serial;
      o.manufacturer = digits.size() == 12 ? digits.substr(0, 5) : "";
      o.port = ReportText(f[0]);
      o.kind = handset_register::TOperationKind::Apply;
      o.timeUtc = LocalToUtc(ReportText(f[4]));
      if (o.timeUtc.empty()) o.timeUtc = FileTimeUtc(report);
      // Seconds to whole milliseconds, with 0.5 added to round: 12.3456 gives 12345.6, then 12346.
      // Text that is no number gives 0.
      o.durationMs = static_cast<std::int64_t>(std::atof(ReportText(f[5]).c_str()) * 1000.0 + 0.5);
      const std::string result = ReportText(f[6]);
      std::tie(o.result, o.exitCode) = ReportResult(result);
      o.differences = ReportDifferences(ReportText(f[7]));
      o.templateName = "imported from " + report.filename().string();
      o.workstation = workstation;
      // Only the file name is kept, so a path written on another machine still finds the backup in
      // the folder given now.
      const std::string backupName = fs::path(ReportText(f[8])).filename().string();
      if (!backupName.empty()) {
        const fs::path backup = folder / backupName;
        o.beforeDocument = FileBytes(backup.string());
        if (!o.beforeDocument.empty()) backupsOfRows.insert(backupName);
      }
      // The same row imported again is the same operation.
      o.uid = handset_register::Sha256Hex("kavo-cli import report row\n" + o.serial + "\n" + o.timeUtc +
                                          "\n" + o.port + "\n" + result + "\n" + backupName);
      record(o, where);
    }
  }
  // The backups of no row: each a read of the handset, at the time of its file.
  for (const fs::path& backup : backups) {
    const std::string name = backup.filename().string();
    if (backupsOfRows.count(name)) continue;
    handset_register::TOperation o;
    o.afterDocument = FileBytes(backup.string());
    const std::string digits = BackupSerial(o.afterDocument);
    if (digits.empty()) {
      output.Error(backup.string() + ": not a configuration file with a serial number, left out");
      continue;
    }
    const auto known = serialOfDigits.find(digits);
    // The reports of this folder are asked first, then the register; when neither knows the check
    // character, the bare digits are recorded.
    o.serial = known != serialOfDigits.end() ? known->second : RegisteredSerial(reg, digits);
    o.manufacturer = digits.size() == 12 ? digits.substr(0, 5) : "";
    o.kind = handset_register::TOperationKind::Read;
    o.result = "ok";
    o.timeUtc = FileTimeUtc(backup);
    o.templateName = "imported backup " + name;
    o.workstation = workstation;
    o.uid = handset_register::Sha256Hex("kavo-cli import backup\n" + name + "\n" + o.afterDocument);
    record(o, backup.string());
  }
  output.Result("register import: " + std::to_string(recorded) + " operation(s) recorded from " +
                std::to_string(reports.size()) + " report(s) and " + std::to_string(backups.size()) +
                " backup(s) into " + reg.Location() +
                (failed > 0 ? ", " + std::to_string(failed) + " not recorded" : ""));
  return failed > 0 ? kExitRegister : kExitOk;
}

// The checks come before OpenRegister, so a mistyped command does not touch the register.
// arguments[0] is read unchecked and must be there.
int RunRegister(const TOptions& options, TOutput& output) {
  const std::string& action = options.arguments[0];
  if (action != "export" && action != "import") {
    output.Error("register export or register import BACKUP_DIR");
    return kExitFileOrUsage;
  }
  if (action == "export" && options.arguments.size() > 1) {
    output.Error("register export takes no folder");
    return kExitFileOrUsage;
  }
  if (action == "import" && (options.csv || options.json || !options.since.empty())) {
    output.Error("--csv, --json and --since are options of register export");
    return kExitFileOrUsage;
  }
  // Equal means that both or neither were given; just one is wanted.
  if (action == "export" && options.csv == options.json) {
    output.Error("register export needs --csv or --json");
    return kExitFileOrUsage;
  }
  if (!options.since.empty() && !ValidUtcTime(options.since)) {
    output.Error("--since is a time in UTC: 2026-12-18, 2026-12-18 06:14 or 2026-12-18T06:14:38Z");
    return kExitFileOrUsage;
  }
  if (action == "import" && options.arguments.size() < 2) {
    output.Error("register import needs BACKUP_DIR");
    return kExitFileOrUsage;
  }
  const std::unique_ptr<handset_register::IRegister> reg = OpenRegister(options, output);
  if (!reg) return kExitRegister;
  return action == "export" ? Export(options, output, *reg) : Import(options, output, *reg);
}

// Each row pairs a setter with a test whether the option was given. The rows do not know each
// other, so the rule of one format is kept in RunRegister.
const TOptionRow kRegisterOptions[] = {
    {"--csv", nullptr, TOptionValue::None, nullptr, nullptr,
     [](TOptions& o, const std::string&, std::string&) {
       o.csv = true;
       return true;
     },
     [](const TOptions& o) { return o.csv; }},
    {"--json", nullptr, TOptionValue::None, nullptr, nullptr, SetJsonOption, JsonOptionGiven},
    {"--since", nullptr, TOptionValue::Word, "DATE", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.since = value;
       return true;
     },
     [](const TOptions& o) { return !o.since.empty(); }},
};

}  // namespace

const TCommandRow kRegisterCommand = {
    .name = "register",
    .argument = "export|import [BACKUP_DIR]",
    .argumentWhat = "export or import",
    .freeText = false,
    .severalPorts = false,
    .options = kRegisterOptions,
    .help = "export: every operation of the register (--since DATE: from\n"
            "then on) as CSV or JSON, documents by their SHA-256 only;\n"
            "import BACKUP_DIR: the backups (config_*.xml) and CSV\n"
            "reports of earlier apply runs; importing twice records\n"
            "nothing twice",
    .run = RunRegister,
    .maxArguments = 2,
};

}  // namespace cli
