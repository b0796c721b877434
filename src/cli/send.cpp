// kavo-cli send: one manual command and its answer line.
#include "cli/cli.h"
#include "cli/register_use.h"

namespace cli {

namespace {

int RunSend(const TOptions& options, TOutput& output) {
  // What the command did to the handset is not known (a factory reset, a setting):
  // the register keeps the handset as it was before it, and no document after.
  return WithRecordedSession(options, output, handset_register::TOperationKind::Manual,
                             [&](TProgrammingSession& session, handset_register::TOperation& operation) -> int {
    std::string answer;
    const TSessionResult result = session.ManualCommand(options.arguments[0], answer);
    if (!answer.empty()) output.Result(answer);
    operation.result = ResultWord(result);
    if (result != TSessionResult::Ok) return Failed(session, output, result);
    return kExitOk;
  });
}

}  // namespace

const TCommandRow kSendCommand = {
    .name = "send",
    .argument = "COMMAND",
    .argumentWhat = "a command",
    .freeText = true,
    .severalPorts = false,
    .options = {},
    .help = "one manual command and its answer line",
    .run = RunSend,
};

}  // namespace cli
