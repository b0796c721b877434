// kavo-cli read: connect, identify, read all, and save the configuration file as the
// window's save does.
#include "cli/cli.h"

namespace cli {

int RunRead(const TOptions& options, TOutput& output) {
  TProgrammingSession session(SessionSettings(options, options.ports.empty() ? "" : options.ports[0]));
  Attach(session, output, options, "");
  TSessionResult result = session.Connect();
  if (result != TSessionResult::Ok) {
    output.Error(PortLabel(session) + ": " + session.Message());
    return ExitCodeOf(result);
  }
  const std::string file = options.out.empty() ? session.ProposedFileName() : options.out;
  result = session.Save(file);
  if (result != TSessionResult::Ok) {
    output.Error(session.Message());
    return ExitCodeOf(result);
  }
  output.Result(PortLabel(session) + ": " + session.SerialText() + " " + session.CheckCharacter() +
                ", firmware " + session.Firmware() + ": saved to " + file);
  return kExitOk;
}

}  // namespace cli
