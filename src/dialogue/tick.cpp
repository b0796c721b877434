#include "dialogue/tick.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "dialogue/answer_shape.h"
#include "dialogue/answer_text.h"
#include "dialogue/optional_registers.h"
#include "ui/text_keys.h"

namespace {

using command_set::TCommandId;

// The wake-up is typed one character per tick, on ticks 6 to 11.
constexpr int kFirstWakeUpTick = 6;
constexpr int kWakeUpGivenUp = 12;
// Tick counts of the time-outs.
constexpr int kIdentifyRetryAfter = 4;
constexpr int kResetWait = 20;
constexpr int kHandsetLostAfter = 45;
constexpr int kBlinkTicks = 10;
constexpr unsigned kRestartWaitMs = 2000;

// Shown when the language file has no text of its own for the give-up.
constexpr const char* kGiveUpText = "Weiss nun auch nicht weiter; bitte neu starten!";
// The pacing lines of the trace, for a language file without their texts.
constexpr const char* kPacingAnswerText =
    "answer pacing: each answer is handled as soon as its line end arrives";
constexpr const char* kPacingFallbackText =
    "answer pacing off (%1): tick pacing (100 ms) for the rest of this connection";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

std::string ByteText(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "(0x%02x)", byte);
  return text;
}

}  // namespace

TDialogueTick::TDialogueTick(TMainControls& controls, TProgramState& state, TDialogueRun& run,
                             const TLanguageCatalogue& language, TShell& shell, TTrace& trace,
                             TLink& link, IClock& clock, TConnection& connection,
                             TAnswers& answers)
    : c_(controls),
      state_(state),
      run_(run),
      language_(language),
      shell_(shell),
      trace_(trace),
      link_(link),
      clock_(clock),
      connection_(connection),
      answers_(answers) {}

bool TDialogueTick::TestMode() const { return c_.ButtonTestLoop->Visible(); }

void TDialogueTick::ShowElapsed() {
  if (run_.ReasonShown) return;  // why the last connection ended stays readable
  std::string text = language_.Text(text_key::labelStatus15) + ": " +
                     std::to_string(run_.TickCounter) + "00 ms";
  // What the technician does meanwhile.
  const std::string& advice = language_.Text(text_key::labelWaitAdvice);
  if (!advice.empty()) text += " – " + advice;
  shell_.ShowStatus(text, c_.EditStatusBar->Color());
}

std::string TDialogueTick::LostText() const {
  // Without the button down nothing connects again, and the text must not say so.
  if (c_.SpeedButtonStart->Down()) return language_.Text(text_key::labelStatus4);
  return language_.TextOr(text_key::labelTimeoutClosed, language_.Text(text_key::labelStatus4));
}

void TDialogueTick::ShowLinkTimeout(const char* what) {
  trace_.AppendTrace(trace_.Stamp() + ": state=" +
                     std::to_string(static_cast<int>(state_.LinkState)) + " ===== " + what +
                     "!\n");
}

void TDialogueTick::TimerTickTimer(TComponent*) {
  // 1. Search the cradle's port until one is chosen.
  if (state_.LinkState == TLinkState::Disconnected && !run_.PortChosen) {
    connection_.TimerPortSearch();
  }
  // 2. The first two ticks of Waking; the first opens the port.
  if (state_.LinkState == TLinkState::Waking && run_.TickCounter < 2) {
    ++run_.TickCounter;
    if (run_.TickCounter == 1 && !link_.OpenPort()) {
      connection_.PortOpenFailed(*link_.Failure());
      return;
    }
    ShowElapsed();
    return;
  }
  // 3. Nothing more to do without a port; a port that could not be opened is reported
  // and the technician may try again.
  if (!link_.IsOpen()) return;
  if (const std::optional<TPortOpenFailure> failure = link_.Failure()) {
    connection_.PortOpenFailed(*failure);
    return;
  }
  // 4. Waking: the wake-up characters, then identification.
  if (state_.LinkState == TLinkState::Waking) {
    if (run_.TickCounter < kWakeUpGivenUp) {
      ShowElapsed();
      ++run_.TickCounter;
      const int piece = run_.TickCounter - kFirstWakeUpTick;
      if (piece >= 0 && piece < static_cast<int>(command_set::kWakeUpSequence.size())) {
        link_.SendDirect(command_set::kWakeUpSequence[static_cast<std::size_t>(piece)]);
      }
    } else {
      ShowLinkTimeout("TIMEOUT_PRE");
      run_.TickCounter = 0;
      state_.LinkState = TLinkState::Identifying;
    }
    return;
  }
  // 5. Count, up to the limit.
  if (run_.TickCounter < TDialogueRun::kTickLimit) ++run_.TickCounter;
  run_.RunTicks = run_.RunActive() ? run_.RunTicks + 1 : 0;
  if (TimeOuts()) return;
  Drain();
  // A run that ended in this tick leaves no ticks to the next one, which may start
  // before the next tick (a session's next step).
  if (!run_.RunActive()) run_.RunTicks = 0;
}

bool TDialogueTick::TimeOuts() {
  // 6. A handset that does not answer the wake-up is prompted again.
  if (state_.LinkState == TLinkState::Identifying && run_.TickCounter > kIdentifyRetryAfter) {
    if (run_.RetriesLeft > 0) {
      ShowLinkTimeout("TIMEOUT_RETRY");
      --run_.RetriesLeft;
      if (run_.TickCounter == kIdentifyRetryAfter + 1) {
        link_.SendDirect(TCommandId::IdentificationRetry);
      } else {
        link_.ClosePort();
        state_.LinkState = TLinkState::Waking;
      }
      run_.TickCounter = 0;
      buffer_.clear();
      lineSecret_ = false;
      return true;
    }
    shell_.ShowStatus(language_.Text(text_key::labelStatus18), c_.EditStatusBar->Color());
  }
  // 7. After a handset reset: read its identity once it has restarted.
  if (state_.LinkState == TLinkState::AwaitingAnswer &&
      run_.AnswerHandler == TAnswerHandler::HandsetReset &&
      run_.TickCounter == kResetWait && !TestMode()) {
    trace_.AppendTrace(trace_.Stamp() + ": ===== TIMEOUT_RESET!\n");
    FallBackToTicks("TIMEOUT_RESET");
    run_.TickCounter = 0;
    state_.LinkState = TLinkState::Ready;
    buffer_.clear();
    lineSecret_ = false;
    link_.SendWithState(TCommandId::IdentityRead);
    return true;
  }
  // 8. The handset is lost: start again while the button is down.
  const bool waiting = state_.LinkState == TLinkState::AwaitingAnswer ||
                       state_.LinkState == TLinkState::Identifying ||
                       state_.LinkState == TLinkState::Closing;
  // A run that goes on answer by answer but never ends (slower than any handset) is
  // given up like a silent one.
  const bool runTooLong = run_.RunTicks > TDialogueRun::kRunTickCeiling;
  if (waiting && (run_.TickCounter > kHandsetLostAfter || runTooLong) && !TestMode()) {
    ShowLinkTimeout("TIMEOUT");
    FallBackToTicks("TIMEOUT");
    run_.TickCounter = 0;
    HandsetLeft(LostText());
    return true;
  }
  return false;
}

void TDialogueTick::HandsetLeft(const std::string& statusText) {
  shell_.ShowStatus(statusText, clRed);
  run_.ReasonShown = true;
  buffer_.clear();
  lineSecret_ = false;
  connection_.Reconnect();
}

void TDialogueTick::LineEndTimer(TComponent*) {
  link_.ClearLineEnd();
  if (!run_.AnswerPaced || !link_.IsOpen()) return;
  const TLinkState link = state_.LinkState;
  if (link != TLinkState::Ready && link != TLinkState::AwaitingAnswer && link != TLinkState::Closing) {
    return;
  }
  Drain(false);
  if (!run_.RunActive()) run_.RunTicks = 0;
}

void TDialogueTick::StartAnswerPacing() {
  if (!state_.AnswerPacing || run_.AnswerPaced || link_.LineEndHandle() < 0) return;
  run_.AnswerPaced = true;
  trace_.AppendTrace(trace_.Stamp() + ": ===== PACE=answer! " +
                     language_.TextOr(text_key::labelPacingAnswer, kPacingAnswerText) + "\n");
}

void TDialogueTick::FallBackToTicks(const std::string& why) {
  if (!run_.AnswerPaced) return;
  run_.AnswerPaced = false;
  trace_.AppendTrace(
      trace_.Stamp() + ": ===== PACE=tick! " +
      dialogue_text::Fill(language_.TextOr(text_key::labelPacingFallback, kPacingFallbackText), {why}) +
      "\n");
}

void TDialogueTick::Drain(bool idleWork) {
  for (;;) {
    std::uint8_t byte = 0;
    bool beforeAwaited = false;
    if (!link_.PopReceivedByte(byte, beforeAwaited)) {
      if (idleWork) IdleWork();
      return;
    }
    // A line whose first byte came before the awaited command went out is not its
    // answer, even when its last bytes came after (a copy of the previous answer still
    // arriving while the next command is sent).
    if (buffer_.empty()) lineBeganBefore_ = beforeAwaited;
    // A line longer than the buffer keeps its first bytes; its line end is still
    // seen, so the dialogue goes on with the next line instead of waiting for ever.
    if (buffer_.size() < kAnswerBufferSize) {
      buffer_.push_back(static_cast<char>(byte));
    } else if (byte == '\n' && lastByte_ == '\r') {
      if (buffer_.back() != '\r') buffer_.push_back('\r');
      buffer_.push_back('\n');
    }
    lastByte_ = byte;
    // The answer to a command that carries a secret is masked from its first byte on;
    // the decision is the command's, taken when it was sent. A line is masked as a whole
    // once any of its bytes may belong to such an answer: one awaited now, one never
    // answered (it may come late, even after a reconnection), or, for bytes that came
    // before the awaited command went out, the command before it (a duplicated answer).
    lineSecret_ = lineSecret_ || run_.AwaitingSecret || run_.UnansweredSecret ||
                  (beforeAwaited && run_.PreviousSecret);
    const bool secret = lineSecret_;
    if (!buffer_.empty()) {
      const bool maskByte = secret && buffer_.size() > 4 && std::isxdigit(byte);
      const std::string shown = secret ? command_set::MaskedAnswer(buffer_) : buffer_;
      trace_.AppendTrace(trace_.Stamp() + "<" + (maskByte ? "(0x**)" : ByteText(byte)) + ":" +
                         shown + "\n");
    }
    // The handset leaves the programming mode ("r6"), or reports that it failed
    // ("r3"): close and start again.
    const bool left = buffer_.size() >= 4 && buffer_.compare(buffer_.size() - 4, 4, "r6\r\n") == 0;
    const bool failed = buffer_.size() >= 4 && buffer_.compare(buffer_.size() - 4, 4, "r3\r\n") == 0;
    if (left || failed) {
      run_.TickCounter = 0;
      if (left && state_.VariantName == "TEST") {
        c_.ButtonTestLoop->SetEnabled(false);
        c_.ButtonTestLoop->SetCaption(language_.TextOr(text_key::labelTestEnd, "Endtest"));
      }
      HandsetLeft(left ? language_.Text(text_key::labelStatus6) : LostText());
      return;
    }
    const std::size_t end = buffer_.find("\r\n");
    if (end == std::string::npos) continue;
    const std::string line = buffer_.substr(0, end);
    buffer_.clear();  // the line is consumed; what follows starts a new one
    lineSecret_ = false;
    const bool beganBefore = lineBeganBefore_ || beforeAwaited;
    lineBeganBefore_ = false;
    if (line.empty()) return;
    const bool awaitedAnswer = state_.LinkState == TLinkState::AwaitingAnswer ||
                               (state_.LinkState == TLinkState::Identifying &&
                                TAnswers::Decodes(run_.AnswerHandler));
    if (!BelongsToAwaitedCommand(line, beganBefore)) continue;
    if (awaitedAnswer) run_.UnansweredSecret = false;  // the awaited command has its answer
    if (state_.LinkState == TLinkState::AwaitingAnswer) state_.LinkState = TLinkState::Ready;

    if (StartsWith(line, "= ?")) {
      FallBackToTicks("= ?");
      AskAgain();
      return;
    }
    // Whether the line is shown masked is settled before its handler runs: the handler
    // may send the next command, whose answer is another's.
    const std::string shown = secret ? command_set::MaskedAnswer(line) : line;
    const bool identifying = state_.LinkState == TLinkState::Identifying;
    const bool endsTick = RunAnswerHandler(line);
    // The handset is identified: from here on the connection may go at the pace of its
    // answers.
    if (identifying && (state_.LinkState == TLinkState::Ready ||
                        state_.LinkState == TLinkState::AwaitingAnswer)) {
      StartAnswerPacing();
    }
    if (endsTick) return;
    trace_.AppendAnswer(shown + "\n");
    if (!run_.RunActive()) {
      run_.AnswerHandler = TAnswerHandler::HandsetReset;
      run_.TickCounter = 0;
      if (state_.LinkState == TLinkState::Ready) {
        if (run_.WriteRefused) {
          shell_.ShowStatus(language_.Text(text_key::labelNotWritable), clRed);
        } else if (!run_.UnsupportedWrites.empty()) {
          ShowUnsupported();
        } else if (run_.ReplacedShown < run_.Replaced.size()) {
          ShowReplaced();
        } else {
          shell_.ShowStatus(language_.Text(text_key::labelStatus14), clLime);
        }
      }
      run_.WriteRefused = false;
    }
  }
}

// Whether a complete line is the awaited command's answer. A line is passed over (and
// traced) when it cannot be: it arrived before the awaited command went out (a
// duplicated or late answer of an earlier command), no command awaits an answer, it is
// no answer at all (noise, a line cut from something over-long), or it does not have
// the form of the awaited command's answer; the last is asked again. Taken for the
// answer, any of them would give its values to the wrong setting.
bool TDialogueTick::BelongsToAwaitedCommand(const std::string& line, bool beforeAwaited) {
  const TLinkState link = state_.LinkState;
  const bool decodes = TAnswers::Decodes(run_.AnswerHandler);
  const bool awaiting = link == TLinkState::AwaitingAnswer || link == TLinkState::Closing ||
                        (link == TLinkState::Identifying && decodes);
  const auto passOver = [this](const char* why) {
    trace_.AppendTrace(trace_.Stamp() + ": " + why + ", passed over\n");
    FallBackToTicks(why);
    return false;
  };
  if (awaiting && beforeAwaited) return passOver("an answer that came before the command");
  if (link == TLinkState::Ready && decodes && !TestMode()) {
    return passOver("no command awaits an answer");
  }
  if (link == TLinkState::AwaitingAnswer && decodes && line[0] != 'r' && line[0] != '=') {
    return passOver("no answer");
  }
  if (awaiting && decodes && !StartsWith(line, "= ?") &&
      !command_set::FitsAnswer(run_.AnswerHandler, line)) {
    passOver("not the form of the awaited answer");
    // During the identification the handset is not asked again: the wake-up has its
    // own retries, and the handset-lost time-out ends a handset that answers nothing.
    if (link == TLinkState::AwaitingAnswer) {
      state_.LinkState = TLinkState::Ready;
      AskAgain();
    }
    return false;
  }
  return true;
}

// A command not understood ("= ?") or answered in a form that is not its answer is sent
// again while retries are left; then the dialogue gives up on it (red status).
void TDialogueTick::AskAgain() {
  if (run_.RetriesLeft <= 0) {
    const std::string giveUp = language_.TextOr(text_key::labelGiveUp, kGiveUpText);
    // A run that cannot get an answer would wait for nothing: the handset is dropped and
    // sought again, as a silent one is. A single command just gives up.
    if (state_.LinkState == TLinkState::Ready && run_.RunActive()) {
      trace_.AppendTrace(trace_.Stamp() + ": ===== NOT UNDERSTOOD, handset dropped!\n");
      run_.EndRuns();
      HandsetLeft(giveUp);
      return;
    }
    shell_.ShowStatus(giveUp, clRed);
    return;
  }
  if (run_.LastCommand.empty()) return;  // nothing of the dialogue's own to ask again
  --run_.RetriesLeft;
  if (!link_.SendDirect(run_.LastCommand)) return;
  shell_.ShowStatus(language_.Text(text_key::labelStatus11), clYellow);
  run_.TickCounter = 0;
  state_.LinkState = TLinkState::AwaitingAnswer;
}

// The registers whose writes the handset answered "not supported", by the captions of
// their groups, in the status line; the settings there were not written.
void TDialogueTick::ShowUnsupported() {
  std::string names;
  for (int reg : run_.UnsupportedWrites) {
    const TControl* group = optional_registers::CaptionOf(c_, reg);
    if (group == nullptr) continue;
    if (!names.empty()) names += ", ";
    names += group->Caption();
  }
  run_.UnsupportedWrites.clear();
  shell_.ShowStatus(dialogue_text::Fill(language_.TextOr(text_key::labelNotSupported,
                                                         "%1: not supported by this handset"),
                                        {names}),
                    clYellow);
}

// The held values the writes just made replaced, in the status line: the setting as its
// label names it, what the handset held and what it holds now.
void TDialogueTick::ShowReplaced() {
  const auto label = [this](held_values::TField field) -> const TControl* {
    using held_values::TField;
    switch (field) {
      case TField::BusyTimer: return c_.LabelBusyTimer;
      case TField::ShockTime: return c_.LabelShocksSec;
      case TField::PreAlarm: return c_.LabelPreAlarm;
      case TField::HorizontalTime: return c_.LabelHorizontalSec;
      case TField::SensorMask: return c_.GroupBoxShocksMorvan;
      case TField::DtmfPulse: return c_.LabelTK_DTMF_On;
      case TField::DtmfPause: return c_.LabelTK_DTMF_Off;
      case TField::DtmfVolume: return c_.LabelTK_DTMF_Vol;
    }
    return nullptr;
  };
  std::string text;
  for (std::size_t i = run_.ReplacedShown; i < run_.Replaced.size(); ++i) {
    const held_values::TReplaced& replaced = run_.Replaced[i];
    const TControl* control = label(replaced.field);
    std::string name = control ? control->Caption() : "";
    while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
    if (name.empty()) name = held_values::FieldName(replaced.field);
    if (!text.empty()) text += " ";
    // A language file without the text still says what happened, as the trace does.
    const std::string& sentence = language_.Text(text_key::labelHeldReplaced);
    text += sentence.empty() ? held_values::Sentence(replaced)
                             : dialogue_text::Fill(sentence, {name, replaced.held, replaced.now});
  }
  run_.ReplacedShown = run_.Replaced.size();
  shell_.ShowStatus(text, clYellow);
}

void TDialogueTick::TraceWithoutDecoding(const char* stateWord) {
  trace_.AppendTrace(trace_.Stamp() + "<: " + stateWord + "=" +
                     std::to_string(static_cast<int>(state_.LinkState)) +
                     ", Status=" + std::to_string(HandlerNumber(run_.AnswerHandler)) + "\n");
}

bool TDialogueTick::RunAnswerHandler(const std::string& line) {
  switch (run_.AnswerHandler) {
    case TAnswerHandler::ConnectionStart:
      return StartOfConnection(line);
    case TAnswerHandler::ConnectionEnd:
      return EndOfConnection();
    case TAnswerHandler::FactoryReset:
      if (state_.LinkState == TLinkState::Ready) {
        // The reset emptied the editors (layout reset) and changed the handset: read it
        // all again, from its identity on, so that the window shows what it now holds
        // and a later write all starts from the handset's own settings.
        link_.SendWithState(TCommandId::IdentityRead);
        run_.ReadAllStep = 1;
      } else {
        TraceWithoutDecoding("State");
      }
      return false;
    default:
      if (TAnswers::Decodes(run_.AnswerHandler)) {
        const TFillingEditors filling(state_);
        return answers_.Run(run_.AnswerHandler, line);
      }
      TraceWithoutDecoding("state");
      return false;
  }
}

bool TDialogueTick::StartOfConnection(const std::string& line) {
  if (state_.LinkState != TLinkState::Identifying) return false;
  run_.ReasonShown = false;  // the handset answers: the status line follows it again
  if (Contains(line, "r 0") || Contains(line, " 0 ") || Contains(line, "= ?; ")) {
    // The handset answers commands: read its identity.
    link_.SendDirect(TCommandId::IdentityRead);
    run_.ReadAllStep = 1;
    run_.TickCounter = 0;
    run_.AnswerHandler = TAnswerHandler::SerialNumber;
    shell_.ShowStatus(language_.Text(text_key::labelStatus15), clYellow);
    run_.RetriesLeft = 0;
  } else if (Contains(line, "2013-") || Contains(line, "r8")) {
    // Its start-up report: it still has to enter the programming mode.
    link_.SendDirect(TCommandId::IdentificationRequest);
    shell_.ShowStatus(language_.Text(text_key::labelStatus2), clYellow);
    run_.TickCounter = 0;
  } else if (Contains(line, "r2")) {
    shell_.ShowStatus(language_.Text(text_key::labelStatus10), clRed);
    link_.SendDirect(TCommandId::IdentificationRequest);
  } else {
    shell_.ShowStatus(language_.Text(text_key::labelStatus11), clYellow);
    run_.TickCounter = 0;
    run_.RetriesLeft = TDialogueRun::kRetries;
    clock_.Wait(kRestartWaitMs);
    link_.SendDirect(TCommandId::IdentificationRequest);
  }
  return true;
}

bool TDialogueTick::EndOfConnection() {
  if (state_.LinkState != TLinkState::Closing) {
    TraceWithoutDecoding("state");
    return false;
  }
  trace_.WriteLogFile("");
  connection_.CloseLink();
  c_.SpeedButtonStart->SetCaption(language_.KeptStartCaption());
  shell_.ShowStatus(language_.Text(text_key::labelStatus13), clWindow);
  c_.CheckBoxEasy->SetEnabled(true);
  return true;
}

void TDialogueTick::IdleWork() {
  if (c_.EditStatusBar->Color() == clYellow && run_.TickCounter > 0 &&
      state_.LinkState == TLinkState::AwaitingAnswer) {
    ShowElapsed();
  }
  if (state_.LinkState != TLinkState::Ready) return;
  if (blinkCountdown_ > 0) {
    --blinkCountdown_;
    return;
  }
  blinkCountdown_ = kBlinkTicks;
  // Enabled write buttons (unwritten changes) go blank for two ticks in every thirteen.
  const std::initializer_list<TButton*> standard = {
      c_.ButtonAc_W,       c_.ButtonSari_W,          c_.ButtonAlarmNr_W,  c_.ButtonPin_W,
      c_.ButtonLsVol_W,    c_.ButtonRangeAl_W,       c_.ButtonPhrase_W,   c_.ButtonOptionsMorvan_W,
      c_.ButtonOffHook_W,  c_.ButtonGroupRing_W,     c_.ButtonTK_W,       c_.ButtonShocksMorvan_W,
      c_.ButtonFeaturePack_W, c_.ButtonBusyNo_W,     c_.ButtonDialPause_W};
  const std::initializer_list<TButton*> vyx = {c_.ButtonBusyNoVyx_W};
  for (TButton* button : state_.VyxLayout ? vyx : standard) {
    if (!button->Enabled() || button->Caption().empty()) {
      button->SetCaption(state_.SavedWriteCaption);
    } else {
      state_.SavedWriteCaption = button->Caption();
      button->SetCaption("");
      blinkCountdown_ = 1;
    }
  }
}
