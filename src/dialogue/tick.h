// The dialogue's heartbeat: TimerTickTimer runs every 100 ms on the window thread. It
// advances the counters, types the wake-up characters, applies the time-outs, drains
// the received bytes into the answer line, handles the generic answers ("= ?", "r6")
// and hands each complete line to its answer handler; when nothing is left it does
// the idle work (elapsed time, blinking write buttons).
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

  /// The bytes of the answer line received so far.
  const std::string& AnswerBuffer() const { return buffer_; }

private:
  void ShowElapsed();
  bool TimeOuts();
  void Drain();
  void IdleWork();
  void HandsetLeft(const std::string& statusKeyText);
  /// Runs the answer handler for a complete line; true when the tick ends there.
  bool RunAnswerHandler(const std::string& line);
  bool StartOfConnection(const std::string& line);
  bool EndOfConnection();
  void ShowReplaced();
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
  int blinkCountdown_ = 0;
};

inline constexpr TEventRow<TDialogueTick> kDialogueTickEvents[] = {
    {"TimerTick", TEventKind::OnTimer, &TDialogueTick::TimerTickTimer},
};
