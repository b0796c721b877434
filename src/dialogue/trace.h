// The dialogue's two text views and the log file: the trace window (RichEditDebug),
// which shows the whole conversation and is copied to the log file while logging is
// on, and the answer window (RichEditManualAnswer), which shows the commands sent with
// state and the answer lines.
//
// The access code and the PIN are secrets: in the trace, the log file and the answer
// window their digits are masked in the commands that carry them and in the answers
// to them (the command table marks them; the link and the tick mask before a text
// reaches this class). The editors keep showing them; reading and setting them is the
// feature.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "dialogue/clock.h"
#include "dialogue/run_state.h"
#include "ui/event_table.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/trace_sink.h"

class TTrace : public ITraceSink {
public:
  TTrace(TMainControls& controls, TProgramState& state, const TDialogueRun& run, IClock& clock);
  ~TTrace() override;
  TTrace(const TTrace&) = delete;
  TTrace& operator=(const TTrace&) = delete;

  /// Adds text to the trace window and, while the log file is open, to the file (as
  /// data: a "%" reaches the file unchanged). Control characters in it are shown
  /// escaped ("\x07"), except the line end that closes it.
  void AppendTrace(const std::string& text) override;
  /// Adds text to the answer window.
  void AppendAnswer(const std::string& text);
  /// "%d[%d]": the system's millisecond count and the tick counter, the start of most
  /// trace lines.
  std::string Stamp();

  /// Switches logging on or off as the log-file flag says (see trace.cpp).
  void ApplyLogging();
  /// Writes text to the log file if it is open, and flushes it. A write that fails
  /// closes the file and is told in the trace window.
  void WriteLogFile(const std::string& text);
  /// Closes the log file if it is open.
  void CloseLogFile();
  /// Whether a log file is open, and its name ("" when none).
  bool LogFileOpen() const { return logFile_ != nullptr; }
  const std::string& LogFileName() const { return logFileName_; }

  void CheckBoxLogfileClick(TComponent* Sender);

  /// Told every text added to the trace, as the trace window gets it (secrets
  /// masked), whether or not logging is on: for a log of the caller's choosing.
  std::function<void(const std::string&)> OnTrace;

private:
  void LoggingOn();
  void LoggingOff();
  void WriteToLogFile(const std::string& text);

  TMainControls& c_;
  TProgramState& state_;
  const TDialogueRun& run_;
  IClock& clock_;
  bool loggingOn_ = false;
  std::FILE* logFile_ = nullptr;
  std::string logFileName_;
};

inline constexpr TEventRow<TTrace> kTraceEvents[] = {
    {"CheckBoxLogfile", TEventKind::OnClick, &TTrace::CheckBoxLogfileClick},
};
