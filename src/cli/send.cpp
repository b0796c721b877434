// kavo-cli send: one manual command and its answer line.
#include "cli/cli.h"

namespace cli {

namespace {

int RunSend(const TOptions& options, TOutput& output) {
  return WithConnectedSession(options, output, [&](TProgrammingSession& session) -> int {
    std::string answer;
    const TSessionResult result = session.ManualCommand(options.arguments[0], answer);
    if (!answer.empty()) output.Result(answer);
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
