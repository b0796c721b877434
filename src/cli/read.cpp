// kavo-cli read: connect, identify, read all, and save the configuration file as the
// window's save does.
#include "cli/cli.h"

namespace cli {

int RunRead(const TOptions& options, TOutput& output) {
  return WithConnectedSession(options, output, [&](TProgrammingSession& session) -> int {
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

}  // namespace cli
