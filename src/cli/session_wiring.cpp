// kavo-cli's sessions: settings, wiring to the output and the stop flag, connection.
#include "cli/session_wiring.h"

#include <filesystem>

#include "app/program.h"
#include "app/simulated_handset.h"
#include "cli/exit_codes.h"

namespace cli {

std::atomic<bool>& StopFlag() {
  static std::atomic<bool> stop{false};
  return stop;
}

int ExitCodeOf(TSessionResult result) {
  switch (result) {
    case TSessionResult::Ok: return kExitOk;
    case TSessionResult::VerifyDifference: return kExitDifference;
    case TSessionResult::NoHandset: return kExitNoHandset;
    case TSessionResult::PortError: return kExitPortError;
    case TSessionResult::FileError:
    case TSessionResult::UsageError: return kExitFileOrUsage;
    case TSessionResult::Interrupted: return kExitInterrupted;
  }
  return kExitFileOrUsage;
}

TSessionSettings SessionSettings(const TOptions& o, const std::string& port) {
  TSessionSettings settings;
  settings.port = port;
  settings.mode = o.mode;
  settings.layout = o.layout;
  settings.language = o.language;
  settings.simulate = o.simulate;
  settings.simulatedProfile = o.simulatedProfile;
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (!error) settings.simulatorProgram = FindSimulatorProgram(self);
  settings.dataFolders = ProgramDataFolders();
  settings.handsetTimeout = o.timeout;
  return settings;
}

std::string PortLabel(const TProgrammingSession& session) {
  const std::string port = session.Port();
  return port.empty() ? "cradle" : port;
}

int Failed(const TProgrammingSession& session, TOutput& output, TSessionResult result) {
  output.Error(PortLabel(session) + ": " + session.Message());
  return ExitCodeOf(result);
}

int WithConnectedSession(const TOptions& options, TOutput& output,
                         const std::function<int(TProgrammingSession&)>& work) {
  TProgrammingSession session(SessionSettings(options, options.ports.empty() ? "" : options.ports[0]));
  Attach(session, output, options, "");
  const TSessionResult result = session.Connect();
  if (result != TSessionResult::Ok) return Failed(session, output, result);
  return work(session);
}

void Attach(TProgrammingSession& session, TOutput& output, const TOptions& options,
            const std::string& portLabel) {
  const bool markPort = options.ports.size() > 1;
  session.OnProgress = [&session, &output, portLabel](const TSessionProgress& progress) {
    output.Progress(portLabel.empty() ? PortLabel(session) : portLabel, progress);
  };
  session.OnTrace = [&session, &output, portLabel, markPort](const std::string& text) {
    output.Log(portLabel.empty() ? PortLabel(session) : portLabel, text, markPort);
  };
  session.StopRequested = [] { return StopFlag().load(); };
}

}  // namespace cli
