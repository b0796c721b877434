// kavo-cli read: connect, identify, read all, and save the configuration file as the
// window's save does.
#include "cli/cli.h"
#include "cli/register_use.h"

namespace cli {

namespace {

// Saves the configuration a connected handset holds to a file and has the read recorded as an
// operation. WithRecordedSession opens the register, connects and fills beforeDocument, and calls
// the work below only when the connect succeeded. What the work returns is recorded as the exit
// code. The file name is the --out value or, without one, the session's proposal.
const TOptionRow kReadOptions[] = {
    {"--out", nullptr, TOptionValue::Word, "FILE", nullptr,
     [](TOptions& o, const std::string& value, std::string&) {
       o.out = value;
       return true;
     },
     [](const TOptions& o) { return !o.out.empty(); }},
};

int RunRead(const TOptions& options, TOutput& output) {
  return WithRecordedSession(options, output, handset_register::TOperationKind::Read,
                             [&](TProgrammingSession& session, handset_register::TOperation& operation) -> int {
    // What the handset holds, as read.
    operation.afterDocument = operation.beforeDocument;
    // Cleared because a read has no state before it: the export then has no hash for it and hashes
    // only the copy kept in afterDocument.
    operation.beforeDocument.clear();
    const std::string file = options.out.empty() ? session.ProposedFileName() : options.out;
    const TSessionResult result = session.Save(file);
    if (result != TSessionResult::Ok) {
      output.Error(session.Message());
      return ExitCodeOf(result);
    }
    output.Result(PortLabel(session) + ": " + session.SerialText() + " " +
                  session.CheckCharacter() + ", firmware " + session.Firmware() +
                  ": saved to " + file);
    return kExitOk;
  });
}

}  // namespace

const TCommandRow kReadCommand = {
    .name = "read",
    .argument = nullptr,
    .argumentWhat = nullptr,
    .freeText = false,
    .severalPorts = false,
    .options = kReadOptions,
    .help = "connect, identify, read all, save the configuration\n"
            "(default name as the window proposes: config_NNNNNNN.xml)",
    .run = RunRead,
};

}  // namespace cli
