// kavo-cli's sessions: their settings from the options, their progress and trace to
// the output, the stop request of Ctrl-C, and the connection the one-cradle commands
// start with.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli/options.h"
#include "cli/output.h"

namespace cli {

/// Set by SIGINT and SIGTERM: every session finishes its run, says goodbye and ends.
std::atomic<bool>& StopFlag();

/// The session settings from the options, for one port ("" = the cradle search).
TSessionSettings SessionSettings(const TOptions& options, const std::string& port);
/// Wires a session to the output (progress, log) and the stop flag.
void Attach(TProgrammingSession& session, TOutput& output, const TOptions& options,
            const std::string& portLabel);
/// The label of a session's port in messages: the port, or "cradle" before one is chosen.
std::string PortLabel(const TProgrammingSession& session);
/// Why a step did not end well: "<port>: <why>"; for a port that is there but cannot
/// be opened the reason and the fix, as `kavo-cli ports` gives them.
std::string FailureText(const TProgrammingSession& session, TSessionResult result);
/// The reason and the fix for a port that is there but cannot be opened (busy, not
/// allowed), as `kavo-cli ports` gives them; "" when it opens or is missing.
std::string PortFix(const std::string& port);
/// Reports a step that did not end well ("<port>: <why>") and gives its exit code.
int Failed(const TProgrammingSession& session, TOutput& output, TSessionResult result);
/// The one-cradle commands: a session on the first --port (or the cradle the window
/// would pick), attached to the output and connected to its handset; then work runs
/// on it and gives the exit code. A failed connection is reported and ends it.
int WithConnectedSession(const TOptions& options, TOutput& output,
                         const std::function<int(TProgrammingSession&)>& work);

/// Items joined by "; ".
std::string Joined(const std::vector<std::string>& items);

/// The serial number a configuration file names ("" when it names none), read before
/// anything is connected; nothing, with the error printed, for a file that cannot be
/// read as a configuration.
std::optional<std::string> ConfigFileSerial(const std::string& file, TOutput& output);
/// What a write's result line adds after "written and verified" or "OK": each element
/// of the file that write all leaves (written by its own button only) as "not written",
/// and each held value the write replaced. Empty when there is nothing to add; else it
/// starts with "; ".
std::string WriteNotes(const std::string& file, const TProgrammingSession& session);

}  // namespace cli
