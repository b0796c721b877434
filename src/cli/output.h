// kavo-cli's output: result lines, messages, the progress display and the log file.
#pragma once

#include <iosfwd>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"

namespace cli {

/// A file kavo-cli writes besides the configuration files.
enum class TOwnFileKind {
  Log,     ///< --log: an existing file is never written to; the log takes a new name
  Report,  ///< --report: appended to only when it is a report with the same columns
};

/// A file of kavo-cli opened for writing, and what became of the name asked for.
struct TOwnFile {
  int fd = -1;
  std::string path;  ///< the file written (a log may have got another name)
  std::string note;  ///< what the user is told about it ("" when nothing)
};

/// Opens path for kavo-cli's own output by these rules: a new file is created for
/// its owner only (0600); a symbolic link, a folder, a pipe (FIFO), a device or a
/// socket is refused and never opened; an existing regular file is never overwritten:
/// a log gets the next free name ("log_2.txt"), a report is appended to when its first
/// line is `header` (an empty one gets the header), and refused otherwise. A new or
/// empty report gets `header` first. False with `error` set when refused.
bool OpenOwnFile(const std::string& path, TOwnFileKind kind, const std::string& header,
                 TOwnFile& file, std::string& error);
/// Writes all of text to fd; false with errno set when that fails.
bool WriteWhole(int fd, const std::string& text);

/// Where results, messages, progress and the log go. Safe from several threads.
class TOutput {
public:
  TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal);
  ~TOutput();
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  /// A result line on standard output. Results, messages and progress show control
  /// characters escaped ("\x1b"): a handset's text never reaches the terminal raw.
  void Result(const std::string& line);
  /// A message on standard error (also when quiet).
  void Error(const std::string& line);
  /// Progress of the session on `port`: on a terminal one line kept up to date with
  /// a spinner, and with several ports (SetPorts) one such line per port, each
  /// updated in place; otherwise a plain line whenever the phase changes. Nothing when
  /// quiet.
  void Progress(const std::string& port, const TSessionProgress& progress);
  /// The ports whose sessions run at once, in the order their progress lines stand.
  void SetPorts(const std::vector<std::string>& ports);
  /// Takes the progress display off the terminal (before a summary).
  void EndProgress();
  /// A closing line on standard error (the summary of a run); nothing when quiet.
  void Summary(const std::string& line);
  /// Opens the log file by the rules of OpenOwnFile; false with `error` set when it
  /// is refused or cannot be created.
  bool OpenLog(const std::string& path, std::string& error);
  /// Appends trace text of the session on `port` to the log file, if one is open;
  /// with several sessions each line is marked with its port. The trace text comes
  /// escaped already.
  void Log(const std::string& port, const std::string& text, bool markPort);
  /// A file of kavo-cli (the log, the report) could not be written: the first such
  /// failure is kept; the command ends as soon as it may, with exit code 4.
  void FileFailed(const std::string& message);
  /// The first file failure, "" when none.
  std::string FileFailure();

private:
  void ClearProgressLine();  // under mutex_
  void DrawBlock();          // under mutex_: the progress lines of several ports
  /// The progress line of a port on a terminal.
  std::string ProgressLine(const std::string& port, const TSessionProgress& progress);

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  bool quiet_;
  bool terminal_;
  bool progressShown_ = false;
  int spinner_ = 0;
  std::vector<std::pair<std::string, std::string>> lastPhase_;  ///< port, phase text
  /// Several ports on a terminal: each port's progress line, in order.
  std::vector<std::pair<std::string, std::string>> block_;
  std::size_t blockDrawn_ = 0;  ///< lines of the block now on the terminal
  int log_ = -1;
  std::string logPath_;
  std::string fileFailure_;
};

}  // namespace cli
