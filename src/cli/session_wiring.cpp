// kavo-cli's sessions: settings, wiring to the output and the stop flag, connection.
#include "cli/session_wiring.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/program.h"
#include "app/simulated_handset.h"
#include "cli/exit_codes.h"
#include "config/config_elements.h"
#include "config/config_files.h"
#include "serial/platform/port_access.h"
#include "serial/platform/port_path.h"
#include "xml/xml_access.h"

namespace cli {

// One flag for the whole process. Attach lets each session read this same object, so a single
// store reaches all of them, and being atomic it can be set while other threads read it.
std::atomic<bool>& StopFlag() {
  static std::atomic<bool> stop{false};
  return stop;
}

int ExitCodeOf(TSessionResult result) {
  // There is no default case, so a compiler can warn when a new result is added without an exit
  // code. The return after the switch serves only a value outside the listed ones.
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
  settings.pacing = o.pacing;
  settings.language = o.language;
  settings.simulate = o.simulate;
  settings.simulatedProfile = o.simulatedProfile;
  std::error_code error;
  // The overload with an error code does not throw. If the link cannot be read, simulatorProgram
  // keeps its default and the other settings are still filled in.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (!error) settings.simulatorProgram = FindSimulatorProgram(self);
  settings.dataFolders = ProgramDataFolders();
  // --timeout is the limit of the whole command; the wait for a cradle and a handset
  // keeps its own shorter limit.
  settings.timeLimit = o.timeout;
  // A --timeout shorter than the default handset wait shortens it too, while a longer one leaves
  // it alone. If the default were 20 s, --timeout 5 s would give 5 s and 60 s would give 20 s.
  settings.handsetTimeout = std::min<std::chrono::milliseconds>(settings.handsetTimeout, o.timeout);
  return settings;
}

std::string PortLabel(const TProgrammingSession& session) {
  const std::string port = session.Port();
  return port.empty() ? "cradle" : port;
}

std::string PortFix(const std::string& port) {
  const std::string path = MakePortDevicePath(port);
  // The port is really opened, as only that tells why it fails. O_NONBLOCK avoids waiting for a
  // carrier signal, and O_NOCTTY keeps the port from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  // Saved at once, because later calls may overwrite errno.
  const int error = errno;
  // A missing port keeps the window's own words (in the language chosen).
  if (error == ENOENT || error == ENODEV || error == ENXIO) return "";
  return PortOpenAdvice(path, error);
}

std::string FailureText(const TProgrammingSession& session, TSessionResult result) {
  if (result == TSessionResult::PortError && !session.Port().empty()) {
    // The port is tried again after the failed connection. If it opens by now or is missing,
    // PortFix gives "" and the session's own message is used instead.
    const std::string fix = PortFix(session.Port());
    if (!fix.empty()) return PortLabel(session) + ": cannot be opened: " + fix;
  }
  return PortLabel(session) + ": " + session.Message();
}

int Failed(const TProgrammingSession& session, TOutput& output, TSessionResult result) {
  output.Error(FailureText(session, result));
  return ExitCodeOf(result);
}

int WithConnectedSession(const TOptions& options, TOutput& output,
                         const std::function<int(TProgrammingSession&)>& work) {
  // Only the first port is used; with none, the empty string asks for the cradle search. The
  // session is a local, so `work` must not keep a reference to it.
  TProgrammingSession session(SessionSettings(options, options.ports.empty() ? "" : options.ports[0]));
  // Attached before Connect, so that progress, trace and a stop request already work while the
  // cradle is being searched.
  Attach(session, output, options, "");
  const TSessionResult result = session.Connect();
  if (result != TSessionResult::Ok) return Failed(session, output, result);
  return work(session);
}

void Attach(TProgrammingSession& session, TOutput& output, const TOptions& options,
            const std::string& portLabel) {
  const bool markPort = options.ports.size() > 1;
  // Session and output are captured by reference and must outlive the callbacks; the label is
  // copied, since the caller may pass a temporary. With an empty label PortLabel is asked at each
  // message, so "cradle" gives way to the port once one is known.
  session.OnProgress = [&session, &output, portLabel](const TSessionProgress& progress) {
    output.Progress(portLabel.empty() ? PortLabel(session) : portLabel, progress);
  };
  session.OnTrace = [&session, &output, portLabel, markPort](const std::string& text) {
    output.Log(portLabel.empty() ? PortLabel(session) : portLabel, text, markPort);
  };
  session.StopRequested = [] { return StopFlag().load(); };
  // Without its language file the window's texts in the messages would be empty: say
  // so, and where the file was looked for.
  const std::string& note = session.Form().State().LanguageNote;
  if (!note.empty()) output.Error(note);
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  // The separator goes before an item, and only once there is text: "a" and "b" give "a; b", and
  // an empty list gives "".
  for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
  return text;
}

std::optional<std::string> ConfigFileSerial(const std::string& file, TOutput& output) {
  XmlResult parsed;
  const CXmlNode root = XmlParseFile(file, kConfigRootElement, parsed);
  if (parsed.Failed() || root.IsEmpty()) {
    output.Error(file + ": " + XmlErrorText(parsed.code));
    return std::nullopt;
  }
  const CXmlNode serial = root.Child("serialnumber");
  // A readable file without a serial number gives "", which is not a failure. RunWrite then treats
  // it as a mismatch with the cradle, so such a file needs --force.
  return serial.IsEmpty() ? "" : serial.Attribute("value").value_or("");
}

std::string WriteNotes(const std::string& file, const TProgrammingSession& session) {
  std::vector<std::string> notes;
  XmlResult parsed;
  const CXmlNode root = XmlParseFile(file, kConfigRootElement, parsed);
  // A file that cannot be parsed here only loses the notes about its elements; the replaced values
  // below are still reported.
  if (!parsed.Failed() && !root.IsEmpty()) {
    for (const TConfigElement& element : kConfigElements) {
      if (!element.ownButtonOnly) continue;
      const CXmlNode node = root.Child(element.name);
      // An absent or empty element gets no note, as the file asks for nothing there that was left
      // out.
      if (node.IsEmpty() || node.Attribute("value").value_or("").empty()) continue;
      const std::string name = std::string(element.name) == "pcnummer" ? "PC number" : element.name;
      notes.push_back(name + " not written (only its own button writes it)");
    }
  }
  notes.insert(notes.end(), session.Replaced().begin(), session.Replaced().end());
  // The leading "; " lets callers append the text as it is: "written and verified" becomes
  // "written and verified; PC number not written (only its own button writes it)".
  return notes.empty() ? "" : "; " + Joined(notes);
}

}  // namespace cli
