// kavo-cli send: one manual command and its answer line.
#include "cli/cli.h"

namespace cli {

int RunSend(const TOptions& options, TOutput& output) {
  TProgrammingSession session(SessionSettings(options, options.ports.empty() ? "" : options.ports[0]));
  Attach(session, output, options, "");
  TSessionResult result = session.Connect();
  if (result != TSessionResult::Ok) {
    output.Error(PortLabel(session) + ": " + session.Message());
    return ExitCodeOf(result);
  }
  std::string answer;
  result = session.ManualCommand(options.arguments[0], answer);
  if (!answer.empty()) output.Result(answer);
  if (result != TSessionResult::Ok) {
    output.Error(PortLabel(session) + ": " + session.Message());
    return ExitCodeOf(result);
  }
  return kExitOk;
}

}  // namespace cli
