// The dialogue's heartbeat: TimerTickTimer runs every 100 ms on the window thread. It
// advances the counters, types the wake-up characters, applies the time-outs, drains
// the received bytes into the answer line, handles the generic answers ("= ?", "r6")
// and hands each complete line to its answer handler; when nothing is left it does
// the idle work (elapsed time, blinking write buttons).
//
// Answer pacing (TProgramState::AnswerPacing): after the identification the timer's
// wake handle (the link's line-end handle, raised by the port's worker) runs
// LineEndTimer between ticks, which takes the complete lines at once, so each handler's
// next command goes out without waiting for the tick. The ticks go on as before: the
// time-outs, the blink and the status line keep their timing. A "= ?", a line passed
// over or a time-out sets the connection back to tick pacing, and the trace says so.
#pragma once

#include <cstdint>
#include <string>

#include "dialogue/answers.h"
#include "dialogue/connection.h"
#include "dialogue/clock.h"
#include "dialogue/link.h"
#include "dialogue/run_state.h"
#include "dialogue/trace.h"
#include "ui/event_table.h"
#include "ui/language.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

class TDialogueTick {
public:
  /// Bytes an answer line may hold; further bytes without a line end are dropped.
  static constexpr std::size_t kAnswerBufferSize = 200;

  TDialogueTick(TMainControls& controls, TProgramState& state, TDialogueRun& run,
                const TLanguageCatalogue& language, TShell& shell, TTrace& trace, TLink& link,
                IClock& clock, TConnection& connection, TAnswers& answers);

  void TimerTickTimer(TComponent* Sender);
  /// The link's line-end handle was raised: lowers it; while the connection is
  /// answer-paced, takes the lines that are complete (no time-outs, no idle work).
  void LineEndTimer(TComponent* Sender);

  /// The bytes of the answer line received so far.
  const std::string& AnswerBuffer() const { return buffer_; }

private:
  void ShowElapsed();
  /// The red text of a lost handset: "trying again" only while the button is down.
  std::string LostText() const;
  bool TimeOuts();
  /// idleWork: the tick's idle work when the queue is empty (not on a line end).
  void Drain(bool idleWork = true);
  /// Answer pacing on for this connection, once it is identified and the choice asks.
  void StartAnswerPacing();
  /// Back to tick pacing for the rest of the connection, saying why in the trace.
  void FallBackToTicks(const std::string& why);
  void IdleWork();
  void HandsetLeft(const std::string& statusKeyText);
  /// Runs the answer handler for a complete line; true when the tick ends there.
  bool RunAnswerHandler(const std::string& line);
  bool StartOfConnection(const std::string& line);
  bool EndOfConnection();
  void ShowReplaced();
  void ShowUnsupported();
  bool BelongsToAwaitedCommand(const std::string& line, bool beforeAwaited);
  void AskAgain();
  void TraceWithoutDecoding(const char* stateWord);
  void ShowLinkTimeout(const char* what);
  bool TestMode() const;

  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TTrace& trace_;
  TLink& link_;
  IClock& clock_;
  TConnection& connection_;
  TAnswers& answers_;
  std::string buffer_;
  std::uint8_t lastByte_ = 0;
  /// The line being received is (or may be) the answer to a command with a secret.
  bool lineSecret_ = false;
  /// The line being received began before the awaited command went out: whatever
  /// follows, it is not that command's answer.
  bool lineBeganBefore_ = false;
  int blinkCountdown_ = 0;
};

inline constexpr TEventRow<TDialogueTick> kDialogueTickEvents[] = {
    {"TimerTick", TEventKind::OnTimer, &TDialogueTick::TimerTickTimer},
    {"TimerTick", TEventKind::OnWake, &TDialogueTick::LineEndTimer},
};
