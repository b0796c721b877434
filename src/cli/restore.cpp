// kavo-cli restore: writes a configuration the register holds of a handset back to it,
// through write's own path (load, write all, read back, verify), and refuses another
// handset in the cradle.
#include "app/document_file.h"
#include "cli/cli.h"
#include "cli/preview.h"
#include "cli/register_use.h"

namespace cli {

namespace {

// The operation whose document is written back, with its documents: --operation ID,
// else the newest operation that ended verified with a document after it (at or before
// --at). nullopt with the message out when there is none.
std::optional<handset_register::TOperation> ChosenOperation(const TOptions& options,
                                                            handset_register::IRegister& reg,
                                                            const std::string& serial,
                                                            TOutput& output) {
  // The three error paths print their own message before returning nullopt, so RunRestore can stop
  // on an empty result without adding one. Both ways of choosing end in reg.Operation, which gives
  // the full operation for an id.
  std::string error;
  std::optional<handset_register::TOperation> chosen;
  if (!options.operation.empty()) {
    // RunRestore has already checked the text as 1 to 18 digits, so std::stoll neither throws nor
    // overflows here.
    const std::int64_t id = std::stoll(options.operation);
    if (!reg.Operation(id, chosen, error)) {
      output.Error("the register " + reg.Location() + ": " + error);
      return std::nullopt;
    }
    // An id that belongs to another handset is answered just like an unknown id. This keeps
    // --operation from picking a configuration of a different handset than the serial number
    // given.
    if (!chosen || chosen->serial != serial) {
      output.Error("the register has no operation #" + std::to_string(id) +
                   " of handset " + serial);
      return std::nullopt;
    }
    return chosen;
  }
  std::vector<handset_register::TOperation> operations;
  if (!reg.History(serial, 1000000, operations, error)) {
    output.Error("the register " + reg.Location() + ": " + error);
    return std::nullopt;
  }
  // The upper bound makes --at inclusive: 2026-12-18 stands for the last second of that day, so an
  // operation recorded at noon on it still counts.
  const std::string until = options.at.empty() ? "" : UtcTimeBound(options.at, true);
  // The first operation that passes all tests is returned, so the loop relies on History listing
  // the newest first. The times are compared as text, which needs both in the register's own form.
  for (const handset_register::TOperation& o : operations) {
    if (!until.empty() && o.timeUtc > until) continue;
    // A write that ended "differs" also has a document after it, but it was not verified, so the
    // search passes over it. Such an operation can still be named with --operation.
    if (o.result != "ok") continue;
    if (!reg.Operation(o.id, chosen, error)) {
      output.Error("the register " + reg.Location() + ": " + error);
      return std::nullopt;
    }
    // A manual command can end "ok" and still have no document after it, as send records none. The
    // search then goes on to the next older operation instead of giving up.
    if (chosen && !chosen->afterDocument.empty()) return chosen;
  }
  output.Error("the register has no verified configuration of handset " + serial +
               (until.empty() ? "" : " at or before " + until));
  return std::nullopt;
}

// Works from the cheapest check to the costliest: the options, then the register, then the
// document, and the cradle last. Until WithRecordedSession is called no handset has been
// connected, so the early returns leave nothing to record.
int RunRestore(const TOptions& options, TOutput& output) {
  if (!options.at.empty() && !options.operation.empty()) {
    output.Error("restore takes --at or --operation, not both");
    return kExitFileOrUsage;
  }
  if (!options.at.empty() && !ValidUtcTime(options.at)) {
    output.Error("--at is a time in UTC: 2026-12-18, 2026-12-18 06:14 or 2026-12-18T06:14:38Z");
    return kExitFileOrUsage;
  }
  const std::string& id = options.operation;
  // The order of the tests matters. Eighteen digits always fit in 64 bits while nineteen may not,
  // and std::stoll throws on overflow or on text without digits, so it runs last. It then turns
  // away zero, such as "0" or "000".
  if (!id.empty() && (id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos ||
                      std::stoll(id) < 1)) {
    output.Error("--operation needs the number of an operation (kavo-cli history SERIAL)");
    return kExitFileOrUsage;
  }
  const std::unique_ptr<handset_register::IRegister> reg = OpenRegister(options, output);
  if (!reg) return kExitRegister;
  // The later comparisons with the recorded serial and with the cradle's are plain string
  // equality, so the typed text is first brought to the register's spelling.
  const std::string serial = RegisteredSerial(*reg, options.arguments[0]);
  const std::optional<handset_register::TOperation> chosen = ChosenOperation(options, *reg, serial, output);
  if (!chosen) return kExitFileOrUsage;
  // A chosen operation without a document after it (a manual command) gives the
  // handset as it was before it.
  const std::string& document = chosen->afterDocument.empty() ? chosen->beforeDocument : chosen->afterDocument;
  // This can only happen with --operation, as the search returns nothing without a document after
  // it. The document is a reference into `chosen`, which must stay alive and unchanged until the
  // work below has run.
  if (document.empty()) {
    output.Error("operation #" + std::to_string(chosen->id) + " of handset " + serial +
                 " holds no configuration");
    return kExitFileOrUsage;
  }
  // WriteConfiguration loads from a path, so the recorded bytes go through a temporary file. The
  // object is a named local so that it outlives the session that loads from it.
  const TDocumentFile file(document, "kavo-restore");
  if (file.Path().empty()) {
    output.Error("no temporary file for the configuration can be written");
    return kExitFileOrUsage;
  }
  const std::string source = "operation #" + std::to_string(chosen->id) + " (" + chosen->timeUtc + " " +
                             handset_register::OperationKindName(chosen->kind) + ")";
  output.Summary("restore: " + serial + " as recorded by " + source);
  return WithRecordedSession(options, output, handset_register::TOperationKind::Restore,
                             [&](TProgrammingSession& session, handset_register::TOperation& operation) -> int {
    // Source and hash are set before the serial check, so a refused restore is also recorded with
    // the configuration it was meant to write.
    operation.templateName = source;
    operation.templateHash = handset_register::Sha256Hex(document);
    // The handset in the cradle must be the one restored: checked before anything is written.
    if (operation.serial != serial) {
      output.Error(PortLabel(session) + ": the cradle holds handset " + operation.serial +
                   ", not " + serial + "; nothing written");
      operation.result = "refused";
      return kExitFileOrUsage;
    }
    return WriteConfiguration(options, output, session, file.Path(), operation);
  });
}

// The setters only store the text. Checking is left to RunRestore, because the rule that --at and
// --operation exclude each other needs both values. An empty value counts as not given.
const TOptionRow kRestoreOptions[] = {
    {"--at", nullptr, TOptionValue::Word, "TIME", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.at = value;
       return true;
     },
     [](const TOptions& o) { return !o.at.empty(); }},
    {"--operation", nullptr, TOptionValue::Word, "ID", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.operation = value;
       return true;
     },
     [](const TOptions& o) { return !o.operation.empty(); }},
    {"--dry-run", nullptr, TOptionValue::None, nullptr, nullptr, SetDryRun, DryRunGiven},
};

}  // namespace

// RunRestore reads arguments[0] directly, so the serial number must be present before it is run.
// One restore works on one cradle, hence no several ports.
const TCommandRow kRestoreCommand = {
    .name = "restore",
    .argument = "SERIAL",
    .argumentWhat = "a serial number",
    .freeText = false,
    .severalPorts = false,
    .options = kRestoreOptions,
    .help = "write the handset's last verified configuration from the\n"
            "register back (--at TIME: the last one then, in UTC;\n"
            "--operation ID: that one's); refused when the cradle holds\n"
            "another handset; read back and verify as write does.\n"
            "--dry-run: show what would change, write nothing",
    .run = RunRestore,
};

}  // namespace cli
