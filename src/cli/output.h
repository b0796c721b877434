// kavo-cli's output: result lines, messages, the progress display and the log file.
#pragma once

#include <fstream>
#include <iosfwd>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"

namespace cli {

/// Where results, messages, progress and the log go. Safe from several threads.
class TOutput {
public:
  TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal);
  /// A result line on standard output.
  void Result(const std::string& line);
  /// A message on standard error (also when quiet).
  void Error(const std::string& line);
  /// Progress of the session on `port`: on a terminal one line kept up to date with
  /// a spinner; otherwise a plain line whenever the phase changes. Nothing when quiet.
  void Progress(const std::string& port, const TSessionProgress& progress);
  /// Opens the log file (owner only); false when it cannot be created.
  bool OpenLog(const std::string& path);
  /// Appends trace text of the session on `port` to the log file, if one is open;
  /// with several sessions each line is marked with its port.
  void Log(const std::string& port, const std::string& text, bool markPort);

private:
  void ClearProgressLine();  // under mutex_

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  bool quiet_;
  bool terminal_;
  bool progressShown_ = false;
  int spinner_ = 0;
  std::vector<std::pair<std::string, std::string>> lastPhase_;  ///< port, phase text
  std::ofstream log_;
  std::string pendingLog_;  ///< text of a line not yet ended, per the last port
};

}  // namespace cli
