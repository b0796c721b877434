// The simulated handset beside the program (command-line word "SIMULATE", or
// "SIMULATE=<profile>"): kavo-handset-sim runs as a child process on a pseudo-terminal,
// and its port is listed under the device name of a cradle of the current mode, so the
// port search picks it like a real cradle. For training and for trying the tool
// without hardware.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TSimulatedHandset {
public:
  TSimulatedHandset() = default;
  /// Ends the simulator and takes its port off the list.
  ~TSimulatedHandset();
  TSimulatedHandset(const TSimulatedHandset&) = delete;
  TSimulatedHandset& operator=(const TSimulatedHandset&) = delete;

  /// Starts `program` with these options (e.g. "--profile", "gap") and waits up to 5 s
  /// for the port it prints; lists the port as "<path>(<deviceName>)". False with
  /// Error() set when it could not be started or printed no port.
  bool Start(const std::string& program, const std::vector<std::string>& options,
             const std::string& deviceName);
  /// Ends the simulator (SIGTERM, then waits for it) and takes its port off the list.
  void Stop();

  bool Running() const { return pid_ > 0; }
  /// The simulator's process (signals take the handset out of the cradle and so on).
  pid_t Pid() const { return pid_; }
  /// The simulator's pseudo-terminal ("/dev/pts/4"); "" when not running.
  const std::string& Port() const { return port_; }
  /// Why the last Start failed.
  const std::string& Error() const { return error_; }

private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string port_;
  std::string error_;
};

/// The simulator program for a programmer at programPath: kavo-handset-sim beside it,
/// or in the build tree's sim folder; else the bare name, found on the PATH.
std::string FindSimulatorProgram(const std::string& programPath);
