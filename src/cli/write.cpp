// kavo-cli write: load a full configuration, refuse it when it is another handset's
// (unless forced), write all, read all again and verify.
#include "cli/cli.h"
#include "cli/preview.h"
#include "cli/register_use.h"
#include "config/config_files.h"
#include "xml/xml_access.h"

namespace cli {

namespace {

// --force lifts only the serial comparison in RunWrite. Loading, reading back and verifying stay
// the same with it.
const TOptionRow kWriteOptions[] = {
    {"--force", nullptr, TOptionValue::None, nullptr, nullptr,
     [](TOptions& o, const std::string&, std::string&) {
       o.force = true;
       return true;
     },
     [](const TOptions& o) { return o.force; }},
    {"--dry-run", nullptr, TOptionValue::None, nullptr, nullptr, SetDryRun, DryRunGiven},
};

int RunWrite(const TOptions& options, TOutput& output) {
  const std::string& file = options.arguments[0];
  // The file is read before anything is connected: a broken file stops here.
  const std::optional<std::string> named = ConfigFileSerial(file, output);
  if (!named) return kExitFileOrUsage;
  const std::string& fileSerial = *named;

  return WithRecordedSession(options, output, handset_register::TOperationKind::Write,
                             [&](TProgrammingSession& session, handset_register::TOperation& operation) -> int {
    // File name and hash are set before the serial check, so the record of a refused write also
    // tells which file was meant.
    operation.templateName = file;
    operation.templateHash = handset_register::Sha256Hex(FileBytes(file));
    const std::string label = PortLabel(session);
    // The serials must match exactly. A file that names none has "" here, so it is refused as well
    // and shown as "(none)" in the message.
    if (fileSerial != session.SerialText() && !options.force) {
      output.Error(label + ": " + file + " is the configuration of handset " +
                   (fileSerial.empty() ? "(none)" : fileSerial) + ", the cradle holds " +
                   session.SerialText() + "; nothing written (--force writes it anyway)");
      operation.result = "refused";
      return kExitFileOrUsage;
    }
    return WriteConfiguration(options, output, session, file, operation);
  });
}

}  // namespace

// Does not compare serial numbers itself: write and restore each settle that the configuration may
// go to this handset before calling it. The result is left in `operation` for the caller's
// recording and also returned as an exit code.
int WriteConfiguration(const TOptions& options, TOutput& output, TProgrammingSession& session,
                       const std::string& file, handset_register::TOperation& operation) {
  const std::string label = PortLabel(session);
  // The same list serves the preview, the values held before, the write and the list of changes,
  // so all of them speak of the same elements. It depends on the layout chosen.
  const std::vector<std::string> elements = WrittenElementNames(options.layout == TLayoutChoice::Vyx);
  if (options.dryRun) {
    // Recording skips an operation without a serial number. Clearing it before the preview means a
    // dry run that fails leaves no record either; the messages below take the serial from the
    // session.
    operation.serial.clear();  // nothing written: nothing to record
    TPreview preview;
    const TSessionResult result =
        Preview(session, elements, [&] { return session.Load(file); }, true, preview);
    if (result != TSessionResult::Ok) {
      output.Error(label + ": " + session.Message());
      return ExitCodeOf(result);
    }
    ShowPreview(output,
                label + ": " + session.SerialText() + " " + session.CheckCharacter() +
                    ": dry run, nothing written: " + std::to_string(preview.changes.size()) +
                    " setting(s) would change",
                preview, true);
    return kExitOk;
  }
  // Must be taken before Load, which brings the file's values into the session. Taken later, the
  // list of changes would no longer start from what the handset held.
  const std::map<std::string, std::string> held = session.ElementValues(elements);
  TSessionResult result = session.Load(file);
  if (result != TSessionResult::Ok) {
    output.Error(session.Message());
    // The write has not been reached at this point, so a file that fails to load leaves the
    // handset as it was and is recorded as refused.
    operation.result = "refused";
    return ExitCodeOf(result);
  }
  std::vector<std::string> differences;
  result = session.WriteAndVerify(elements, differences);
  // Set for each outcome of the write, so a lost or failed one is recorded too. Those get no
  // document after, as only Ok and VerifyDifference come with a finished read-back.
  operation.result = ResultWord(result);
  // What the handset holds now, as read back, and what changed on it.
  if (result == TSessionResult::Ok || result == TSessionResult::VerifyDifference) {
    // A document that differs is kept as well, since it is what the handset now holds. Restore's
    // search skips it because the result is not "ok".
    operation.afterDocument = session.DocumentBytes();
    operation.differences = Differences(session.ChangeListSince(held, elements));
  }
  // What the file holds but write all does not write is said, never counted verified;
  // so is every held value the write replaced.
  const std::string notes = WriteNotes(file, session);
  if (result == TSessionResult::Ok) {
    output.Result(label + ": " + session.SerialText() + " " + session.CheckCharacter() +
                  ": written and verified" + notes);
  } else if (result == TSessionResult::VerifyDifference) {
    // A difference is a result and not an error: the line goes to the normal output, and the exit
    // code kExitDifference tells it apart. Two differences a and b read "DIFFERS: a; b", followed
    // by the notes.
    output.Result(label + ": " + session.SerialText() + " " + session.CheckCharacter() +
                  ": DIFFERS: " + Joined(differences) + notes);
  } else {
    output.Error(label + ": " + session.Message());
  }
  return ExitCodeOf(result);
}

// RunWrite reads arguments[0] directly, so the file name must be present before it is run.
const TCommandRow kWriteCommand = {
    .name = "write",
    .argument = "FILE",
    .argumentWhat = "a file",
    .freeText = false,
    .severalPorts = false,
    .options = kWriteOptions,
    .help = "load a full configuration and write it; refused when it\n"
            "is of another handset unless forced; read back, verify.\n"
            "--dry-run: read, show the settings that would change\n"
            "(read -> file) and the write commands; write nothing",
    .run = RunWrite,
};

}  // namespace cli
