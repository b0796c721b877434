// kavo-cli's output on the terminal, in pipes and in the log file.
#include "cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "text/escape.h"

namespace cli {

namespace {

// Writes results, messages, progress and the log, and opens the files these rules allow.
// OpenOwnFile creates a file or examines the existing one, and hands the open descriptor to its
// caller. TOutput's printing methods share one mutex and one pattern: take the progress display
// off, write the line, draw the display again if several ports have one. The log goes through
// WriteWhole, and its first failure is kept for the command to ask for later.
std::string WhatItIs(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link (not followed)";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Creates path for its owner only; -1 with errno set (EEXIST: something is there).
int CreateNew(const std::string& path) {
  // O_EXCL makes the test for an existing name and the creation one step, so a file made by
  // someone else in between is never opened here. It also refuses a symbolic link, even one that
  // leads nowhere.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::fchmod(fd, 0600);  // whatever the file-creation mask let through
  return fd;
}

// "log.txt" -> "log_2.txt"; "log" -> "log_2".
std::string NumberedName(const std::string& path, int n) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The dot must lie after the first character of the file name. "dir/.log" has its slash at 3 and
  // its dot at 4, which is not above 4, so it becomes "dir/.log_2"; "a.b/log" becomes "a.b/log_2".
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const std::string suffix = "_" + std::to_string(n);
  return hasExtension ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

// An existing report: appended to when its first line is the header.
bool OpenExistingReport(const std::string& path, const struct stat& seen, const std::string& header,
                        TOwnFile& file, std::string& error) {
  // O_NONBLOCK keeps the open from waiting should the name have become a pipe or device since it
  // was examined. O_APPEND puts each write at the end.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  // Device and inode must equal those lstat saw, or the name now leads to another file than the
  // one examined.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != seen.st_dev ||
      info.st_ino != seen.st_ino) {
    error = "the report " + path + " cannot be opened" + (fd < 0 ? std::string(": ") + std::strerror(errno) : "");
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::string first;
  char c = 0;
  // Reads at most one character more than the header has, enough to tell a longer first line
  // without reading all of it. With the header "a,b", the line "a,b,c" is read as "a,b," and
  // differs.
  while (first.size() <= header.size() && ::pread(fd, &c, 1, static_cast<off_t>(first.size())) == 1 && c != '\n') {
    first += c;
  }
  std::string start;
  if (info.st_size == 0) {
    start = header + "\n";
  } else if (first != header) {
    ::close(fd);
    error = "the file " + path + " exists and is not a report of these columns; nothing written to it";
    return false;
  } else if (::pread(fd, &c, 1, info.st_size - 1) == 1 && c != '\n') {
    start = "\n";  // the last row was cut: the next one starts a line of its own
  }
  if (!start.empty() && !WriteWhole(fd, start)) {
    // The message is made before the close, which could change errno.
    error = "the report " + path + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  file.fd = fd;
  file.path = path;
  file.note = info.st_size == 0 ? "" : "the report " + path + " exists: its rows are added to it";
  return true;
}

}  // namespace

bool WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal may interrupt a write before any byte is out. The handlers main installs do not ask
    // for a restart, so the call is repeated here.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, yet callers put its text into their message.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OpenOwnFile(const std::string& path, TOwnFileKind kind, const std::string& header,
                 TOwnFile& file, std::string& error) {
  const std::string what = kind == TOwnFileKind::Log ? "the log file " : "the report ";
  // After a failure the caller finds fd at -1 and has nothing to close.
  file = TOwnFile{};
  // A name can appear between lstat and CreateNew; the next round then examines what is there.
  // Three rounds bound this.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat info {};
    // lstat looks at a symbolic link itself, so a link is refused below even when it points to a
    // regular file.
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        error = "cannot create " + what + path + ": " + std::strerror(errno);
        return false;
      }
      const int fd = CreateNew(path);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: look again
      if (fd < 0) {
        error = "cannot create " + what + path + ": " + std::strerror(errno);
        return false;
      }
      if (kind == TOwnFileKind::Report && !WriteWhole(fd, header + "\n")) {
        error = what + path + " cannot be written: " + std::strerror(errno);
        ::close(fd);
        return false;
      }
      file.fd = fd;
      file.path = path;
      return true;
    }
    if (!S_ISREG(info.st_mode)) {
      error = what + path + " is " + WhatItIs(info.st_mode) + "; nothing written to it";
      return false;
    }
    if (kind == TOwnFileKind::Report) return OpenExistingReport(path, info, header, file, error);
    // A log never writes into an existing file: it takes the next free name.
    for (int n = 2; n <= 1000; ++n) {
      const std::string next = NumberedName(path, n);
      const int fd = CreateNew(next);
      if (fd >= 0) {
        file.fd = fd;
        file.path = next;
        file.note = what + path + " exists: this log is " + next;
        return true;
      }
      if (errno != EEXIST) {
        error = "cannot create " + what + next + ": " + std::strerror(errno);
        return false;
      }
    }
    error = "cannot create " + what + path + ": every numbered name is taken";
    return false;
  }
  error = "cannot create " + what + path + ": it keeps changing";
  return false;
}

TOutput::TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal)
    : out_(out), err_(err), quiet_(quiet), terminal_(terminal) {}

TOutput::~TOutput() {
  if (log_ >= 0) ::close(log_);
}

void TOutput::ClearProgressLine() {
  // The lines in block_ stay, so the caller can draw them again after its own text.
  if (blockDrawn_ > 0) {
    // Up to the block's first line, and everything below it erased.
    err_ << "\033[" << blockDrawn_ << "A\r\033[J" << std::flush;
    blockDrawn_ = 0;
  }
  if (!progressShown_) return;
  err_ << "\r\033[K" << std::flush;
  progressShown_ = false;
}

void TOutput::DrawBlock() {
  // Each line ends with a newline, so the cursor rests just below the block. With three ports
  // drawn it goes up three lines and overwrites them; with none drawn it starts where it is.
  if (blockDrawn_ > 0) err_ << "\033[" << blockDrawn_ << "A";
  for (const auto& [port, line] : block_) err_ << "\r\033[K" << line << '\n';
  err_ << std::flush;
  blockDrawn_ = block_.size();
}

void TOutput::SetPorts(const std::vector<std::string>& ports) {
  std::lock_guard<std::mutex> lock(mutex_);
  block_.clear();
  // With an empty block_, Progress falls back to the single line or, off a terminal, to plain
  // lines.
  if (!terminal_ || quiet_ || ports.size() < 2) return;
  for (const std::string& port : ports) block_.emplace_back(port, EscapeControls(port) + ": starting");
}

void TOutput::EndProgress() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  // Later results and errors would otherwise draw the block again.
  block_.clear();
}

void TOutput::Summary(const std::string& line) {
  // quiet_ is set only in the constructor, so it is read without the mutex.
  if (quiet_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  err_ << EscapeControls(line) << '\n' << std::flush;
  if (!block_.empty()) DrawBlock();
}

std::string TOutput::ProgressLine(const std::string& port, const TSessionProgress& progress) {
  static const char kSpinner[] = {'|', '/', '-', '\\'};
  std::string line = EscapeControls(port) + ": " + EscapeControls(SessionPhaseName(progress.phase));
  if (progress.phase == TSessionPhase::Reading && progress.readAllStep > 0) {
    line += " step " + std::to_string(progress.readAllStep);
  } else if (progress.phase == TSessionPhase::Writing && progress.writeAllBudget > 0) {
    line += ", " + std::to_string(progress.writeAllBudget) + " writes left at most";
  } else {
    // The counter is shared by the ports and changed here, so the caller must hold the mutex.
    line += std::string(" ") + kSpinner[spinner_++ % 4];
  }
  return line;
}

void TOutput::Result(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  out_ << EscapeControls(line) << '\n' << std::flush;
  if (!block_.empty()) DrawBlock();
}

void TOutput::Error(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  err_ << "kavo-cli: " << EscapeControls(line) << '\n' << std::flush;
  if (!block_.empty()) DrawBlock();
}

void TOutput::Progress(const std::string& port, const TSessionProgress& progress) {
  if (quiet_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string phase = EscapeControls(SessionPhaseName(progress.phase));
  if (terminal_ && !block_.empty()) {
    // Several ports: the port's own line, in place.
    for (auto& [known, line] : block_) {
      if (known == port) line = ProgressLine(port, progress);
    }
    DrawBlock();
    return;
  }
  if (terminal_) {
    err_ << "\r\033[K" << ProgressLine(port, progress) << std::flush;
    progressShown_ = true;
    return;
  }
  // Not a terminal: one line per phase and port.
  for (auto& [known, last] : lastPhase_) {
    if (known != port) continue;
    // A repeated phase prints nothing; a port's first report adds its entry below.
    if (last == phase) return;
    last = phase;
    err_ << EscapeControls(port) << ": " << phase << '\n' << std::flush;
    return;
  }
  lastPhase_.emplace_back(port, phase);
  err_ << EscapeControls(port) << ": " << phase << '\n' << std::flush;
}

bool TOutput::OpenLog(const std::string& path, std::string& error) {
  TOwnFile file;
  if (!OpenOwnFile(path, TOwnFileKind::Log, "", file, error)) return false;
  log_ = file.fd;
  logPath_ = file.path;
  // Error takes the mutex itself, so it must not be held here.
  if (!file.note.empty()) Error(file.note);
  return true;
}

void TOutput::FileFailed(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fileFailure_.empty()) fileFailure_ = message;
}

std::string TOutput::FileFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileFailure_;
}

void TOutput::Log(const std::string& port, const std::string& text, bool markPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (log_ < 0) return;
  std::string lines;
  if (!markPort) {
    lines = text;
  } else {
    // Trace texts are whole lines; each gets its port.
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      // Each piece keeps its newline: "a\nb\n" on port P becomes "P: a\nP: b\n".
      end = end == std::string::npos ? text.size() : end + 1;
      lines += EscapeControls(port) + ": " + text.substr(start, end - start);
      start = end;
    }
  }
  if (WriteWhole(log_, lines)) return;
  // A full disk ends logging here and the command as soon as it may: a log that
  // stops short never passes for a whole one.
  const std::string why = std::strerror(errno);
  ::close(log_);
  // Later calls return at the top, and the destructor does not close the descriptor again.
  log_ = -1;
  // Set directly because FileFailed would lock the mutex already held here.
  if (fileFailure_.empty()) fileFailure_ = "the log file " + logPath_ + " cannot be written: " + why;
}

}  // namespace cli
