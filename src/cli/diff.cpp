// kavo-cli diff: connect, read, and show where the handset differs from a full
// configuration file, setting by setting (what it holds -> what the file holds);
// nothing is written. Exit 0 when the handset holds the file, 1 when it differs.
#include "cli/cli.h"
#include "cli/preview.h"
#include "config/config_files.h"
#include "xml/xml_access.h"

namespace cli {

namespace {

int RunDiff(const TOptions& options, TOutput& output) {
  const std::string& file = options.arguments[0];
  // The file is read before anything is connected: a broken file stops here.
  const std::optional<std::string> named = ConfigFileSerial(file, output);
  if (!named) return kExitFileOrUsage;
  const std::string& fileSerial = *named;

  return WithConnectedSession(options, output, [&](TProgrammingSession& session) -> int {
    const std::string label = PortLabel(session);
    TPreview preview;
    const TSessionResult result =
        Preview(session, WrittenElementNames(options.layout == TLayoutChoice::Vyx),
                [&] { return session.Load(file); }, false, preview);
    if (result != TSessionResult::Ok) {
      output.Error(label + ": " + session.Message());
      return ExitCodeOf(result);
    }
    const std::string other = fileSerial == session.SerialText()
                                  ? ""
                                  : " (the file is of handset " +
                                        (fileSerial.empty() ? "(none)" : fileSerial) + ")";
    const std::string head = label + ": " + session.SerialText() + " " + session.CheckCharacter();
    if (preview.changes.empty()) {
      output.Result(head + ": holds the file" + other);
      return kExitOk;
    }
    ShowPreview(output, head + ": " + std::to_string(preview.changes.size()) + " setting(s) differ" + other,
                preview, false);
    return kExitDifference;
  });
}

}  // namespace

const TCommandRow kDiffCommand = {
    .name = "diff",
    .argument = "FILE",
    .argumentWhat = "a file",
    .freeText = false,
    .severalPorts = false,
    .options = {},
    .help = "connect, read, show the settings that differ from a full\n"
            "configuration (read -> file); nothing written. Exit 0\n"
            "when the handset holds the file, 1 when it differs",
    .run = RunDiff,
};

}  // namespace cli
