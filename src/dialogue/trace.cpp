#include "dialogue/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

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

void TTrace::AppendTrace(const std::string& text) {
  c_.RichEditDebug->Append(text);
  if (logFile_) std::fwrite(text.data(), 1, text.size(), logFile_);
  if (OnTrace) OnTrace(text);
}

void TTrace::AppendAnswer(const std::string& text) { c_.RichEditManualAnswer->Append(text); }

void TTrace::WriteLogFile(const std::string& text) {
  if (!logFile_) return;
  std::fwrite(text.data(), 1, text.size(), logFile_);
  std::fflush(logFile_);
}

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

  c_.RichEditDebug->SetEnabled(true);
  c_.RichEditDebug->Clear();
  c_.RichEditDebug->SetVisible(true);
  if (!c_.CheckBoxLogfile->Checked()) c_.CheckBoxLogfile->SetChecked(true);

  AppendTrace(std::to_string(static_cast<std::int32_t>(clock_.TickCount())) +
              "[-]: Variant, Revision=" + c_.Revision->Caption() + "\n");
  AppendTrace(std::string(60, '=') + "\n");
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
