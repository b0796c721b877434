// kavo-cli's output on the terminal, in pipes and in the log file.
#include "cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <ostream>

namespace cli {

TOutput::TOutput(std::ostream& out, std::ostream& err, bool quiet, bool terminal)
    : out_(out), err_(err), quiet_(quiet), terminal_(terminal) {}

void TOutput::ClearProgressLine() {
  if (!progressShown_) return;
  err_ << "\r\033[K" << std::flush;
  progressShown_ = false;
}

void TOutput::Result(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  out_ << line << '\n' << std::flush;
}

void TOutput::Error(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearProgressLine();
  err_ << "kavo-cli: " << line << '\n' << std::flush;
}

void TOutput::Progress(const std::string& port, const TSessionProgress& progress) {
  if (quiet_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::string phase = SessionPhaseName(progress.phase);
  if (terminal_) {
    static const char kSpinner[] = {'|', '/', '-', '\\'};
    std::string line = port + ": " + phase;
    if (progress.phase == TSessionPhase::Reading && progress.readAllStep > 0) {
      line += " step " + std::to_string(progress.readAllStep);
    } else if (progress.phase == TSessionPhase::Writing && progress.writeAllBudget > 0) {
      line += ", " + std::to_string(progress.writeAllBudget) + " writes left at most";
    } else {
      line += std::string(" ") + kSpinner[spinner_++ % 4];
    }
    err_ << "\r\033[K" << line << std::flush;
    progressShown_ = true;
    return;
  }
  // Not a terminal: one line per phase and port.
  for (auto& [known, last] : lastPhase_) {
    if (known != port) continue;
    if (last == phase) return;
    last = phase;
    err_ << port << ": " << phase << '\n' << std::flush;
    return;
  }
  lastPhase_.emplace_back(port, phase);
  err_ << port << ": " << phase << '\n' << std::flush;
}

bool TOutput::OpenLog(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  log_.open(path, std::ios::binary | std::ios::app);
  return log_.is_open();
}

void TOutput::Log(const std::string& port, const std::string& text, bool markPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!log_.is_open()) return;
  if (!markPort) {
    log_ << text << std::flush;
    return;
  }
  // Trace texts are whole lines; each gets its port.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    log_ << port << ": " << text.substr(start, end - start);
    start = end;
  }
  log_ << std::flush;
}

}  // namespace cli
