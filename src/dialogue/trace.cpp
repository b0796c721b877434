#include "dialogue/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "text/escape.h"

namespace {

// Creates the log file without ever replacing an earlier one: logging switched on
// twice within one second gets a second name. Readable by its owner only, since the
// conversation is the handset's whole configuration.
std::FILE* CreateLogFile(const std::string& base, std::string& name) {
  for (int attempt = 1; attempt <= 100; ++attempt) {
    name = base + (attempt == 1 ? "" : "_" + std::to_string(attempt)) + ".txt";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::FILE* file = ::fdopen(fd, "w");
      if (file == nullptr) ::close(fd);
      return file;
    }
    if (errno != EEXIST) break;
  }
  name.clear();
  return nullptr;
}

}  // namespace

TTrace::TTrace(TMainControls& controls, TProgramState& state, const TDialogueRun& run,
               IClock& clock)
    : c_(controls), state_(state), run_(run), clock_(clock) {}

TTrace::~TTrace() { CloseLogFile(); }

std::string TTrace::Stamp() {
  return std::to_string(static_cast<std::int32_t>(clock_.TickCount())) + "[" +
         std::to_string(run_.TickCounter) + "]";
}

void TTrace::AppendTrace(const std::string& raw) {
  // The handset's bytes reach the trace, the log file and the terminal shown escaped:
  // no control character of an answer moves a cursor or forges a line. The line end
  // that closes a text stays.
  const std::string text = EscapeControls(raw, TEscapeEnd::LineEnds);
  c_.RichEditDebug->Append(text);
  WriteToLogFile(text);
  if (OnTrace) OnTrace(text);
}

// Written through at once, so that a window ended from outside loses nothing and a
// full disk is noticed at the line it hits. A file that cannot be written is closed
// and said so in the trace window (once); the trace goes on without it.
void TTrace::WriteToLogFile(const std::string& text) {
  if (!logFile_) return;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), logFile_) == text.size();
  if (std::fflush(logFile_) == 0 && written) return;
  const int error = errno;
  std::fclose(logFile_);
  logFile_ = nullptr;
  const std::string note = "NOTE: log file " + logFileName_ + " cannot be written (" +
                           (error != 0 ? std::strerror(error) : "write error") +
                           "); the trace goes on without it\n";
  c_.RichEditDebug->Append(note);
  if (OnTrace) OnTrace(note);
}

void TTrace::AppendAnswer(const std::string& text) { c_.RichEditManualAnswer->Append(text); }

void TTrace::WriteLogFile(const std::string& text) { WriteToLogFile(text); }

void TTrace::CloseLogFile() {
  if (!logFile_) return;
  std::fclose(logFile_);
  logFile_ = nullptr;
}

void TTrace::ApplyLogging() {
  if (state_.LogFileFlag) {
    LoggingOn();
  } else {
    LoggingOff();
  }
}

void TTrace::LoggingOn() {
  // The check box's own click (checking it below, or the layout reset checking it)
  // comes back here: one switch-on opens one file and writes one header.
  if (loggingOn_) return;
  loggingOn_ = true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char base[128] = "logfile";
  if (localtime_r(&now, &local)) std::strftime(base, sizeof base, "logfile_%y-%m-%d_%H'%M'%S", &local);
  logFile_ = CreateLogFile(base, logFileName_);
  const int createError = errno;

  c_.RichEditDebug->SetEnabled(true);
  c_.RichEditDebug->Clear();
  c_.RichEditDebug->SetVisible(true);
  if (!c_.CheckBoxLogfile->Checked()) c_.CheckBoxLogfile->SetChecked(true);

  AppendTrace(std::to_string(static_cast<std::int32_t>(clock_.TickCount())) +
              "[-]: Variant, Revision=" + c_.Revision->Caption() + "\n");
  AppendTrace(std::string(60, '=') + "\n");
  // Logging on without a file would pass for a log that is being kept.
  if (!logFile_) {
    AppendTrace("NOTE: log file " + std::string(base) + ".txt cannot be created (" +
                std::strerror(createError) + "); the trace goes on without it\n");
  }
}

void TTrace::LoggingOff() {
  loggingOn_ = false;
  CloseLogFile();
  c_.RichEditDebug->SetEnabled(false);
  c_.RichEditDebug->SetVisible(false);
  if (c_.CheckBoxLogfile->Checked()) c_.CheckBoxLogfile->SetChecked(false);
}

void TTrace::CheckBoxLogfileClick(TComponent*) {
  state_.LogFileFlag = c_.CheckBoxLogfile->Checked();
  ApplyLogging();
}
