#include "dialogue/link.h"

#include <chrono>
#include <thread>

#include "xml/xml_access.h"
#include "ui/text_keys.h"
#include "values/vartype.h"

namespace {
// How long a command waits for the worker to take the previous one.
constexpr int kPendingWaitMs = 200;
}  // namespace

TLink::TLink(TMainControls& controls, TProgramState& state, TDialogueRun& run,
             const TTextTable& texts, TShell& shell, TTrace& trace)
    : StartWorker([this](CMyLoader& loader, const std::string& port) {
        engine_ = std::make_unique<CDectDownload>();
        return engine_->Start(&loader, port.c_str()) == DL_OK;
      }),
      c_(controls),
      state_(state),
      run_(run),
      texts_(texts),
      shell_(shell),
      trace_(trace) {}

TLink::~TLink() { ClosePort(); }

bool TLink::OpenPort() {
  if (IsOpen()) ClosePort();
  startFailedOn_.clear();
  api_ = std::make_unique<CMyApi>();
  awaitedCommand_ = 0;
  // Each connection starts tick-paced; its identification decides on answer pacing.
  run_.AnswerPaced = false;
  lineEnded_.Clear();
  api_->SetLineEndHandle(lineEnded_.Handle());
  loader_ = std::make_unique<CMyLoader>();
  loader_->SetMode(state_.MiniMode ? TConnectionMode::Mini : TConnectionMode::Normal);
  loader_->Setup(CXmlNode(), api_.get());
  const bool started = StartWorker && StartWorker(*loader_, c_.ComboBoxComPort->Text());
  if (started) {
    c_.TimerTick->SetEnabled(true);
  } else {
    engine_.reset();
    loader_.reset();
    api_.reset();
    startFailedOn_ = c_.ComboBoxComPort->Text();
  }
  trace_.AppendTrace(trace_.Stamp() + ": result=" + (started ? "1" : "0") +
                     " ===== PORT opened!\n");
  return started;
}

std::optional<TPortOpenFailure> TLink::Failure() const {
  if (!startFailedOn_.empty()) {
    TPortOpenFailure failure;
    failure.problem = TPortProblem::Other;
    failure.path = startFailedOn_;
    failure.osText = "the port's worker could not be started";
    return failure;
  }
  if (engine_ && engine_->Status() == DL_COM_OPEN_ERROR) return engine_->LastOsFailure();
  // The port went away while open (the cradle unplugged): the engine saw it at once.
  if (engine_ && engine_->Status() == DL_COM_SEND_ERROR) {
    TPortOpenFailure failure = engine_->LastOsFailure();
    if (failure.problem == TPortProblem::Missing) return failure;
  }
  return std::nullopt;
}

void TLink::ClosePort() {
  c_.TimerTick->SetEnabled(false);
  if (engine_) {
    while (!engine_->Stop(true)) {
      if (OnDebugOutput) OnDebugOutput("Wait on terminate");
    }
    engine_.reset();
  }
  loader_.reset();
  // No worker is left to raise it: a line end of the closed connection is forgotten.
  lineEnded_.Clear();
  run_.AnswerPaced = false;
  if (!api_) return;
  api_.reset();
  trace_.AppendTrace(trace_.Stamp() + ": ===== PORT closed!\n");
}

bool TLink::SendDirect(const std::string& text) {
  CVartype command;
  command.EnsureType(typeIdVector);
  command.Value()->FromText(text.c_str());
  if (!api_) {
    trace_.AppendTrace(trace_.Stamp() + ">: NIX!\n");
    return false;
  }
  // A command handed over while the previous one is still pending is refused by the
  // mailbox. The port's worker takes a pending command at once (it is woken for it), so
  // the refusal is waited out for a moment when the worker runs; a command still
  // refused is traced as not sent, never as sent.
  bool posted = api_->PostCommand(command);
  for (int wait = 0; !posted && engine_ && wait < kPendingWaitMs; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    posted = api_->PostCommand(command);
  }
  if (!posted) {
    trace_.AppendTrace(trace_.Stamp() + ">: not sent, the previous command is still pending: " +
                       command_set::MaskedCommand(text) + "\n");
    return false;
  }
  awaitedCommand_ = api_->CommandsPosted();
  run_.PreviousSecret = run_.AwaitingSecret;
  run_.AwaitingSecret = command_set::CarriesSecret(text);
  if (run_.AwaitingSecret) run_.UnansweredSecret = true;
  const std::string masked = command_set::MaskedCommand(text);
  trace_.AppendTrace(trace_.Stamp() + ">: " + masked + "\n");
  if (OnCommandSent) OnCommandSent(masked);
  return true;
}

void TLink::SendWithState(const std::string& text, TAnswerHandler handler) {
  run_.LastCommand = text;
  run_.RetriesLeft = TDialogueRun::kRetries;
  if (state_.LinkState != TLinkState::Ready) {
    trace_.AppendTrace(trace_.Stamp() + ">: state=" +
                       std::to_string(static_cast<int>(state_.LinkState)) +
                       ", function=" + std::to_string(HandlerNumber(handler)) + "\n");
    return;
  }
  if (!SendDirect(text)) return;  // nothing went out: nothing is awaited
  shell_.ShowStatus(texts_.Text(text_key::labelStatus15), clYellow);
  // The handset-lost time-out measures silence: each command, inside a run too, gets
  // its own ticks for its answer. A run as a whole is bounded by its own ceiling
  // (TDialogueRun::kRunTickCeiling), which a handset answering within 500 ms meets.
  run_.TickCounter = 0;
  run_.AnswerHandler = handler;
  state_.LinkState = TLinkState::AwaitingAnswer;
  trace_.AppendAnswer(command_set::MaskedCommand(text) + "\n");
}

bool TLink::PopReceivedByte(std::uint8_t& byte, bool& beforeAwaited) {
  std::uint32_t sentBefore = 0;
  if (!api_ || !api_->PopReceivedByte(byte, sentBefore)) return false;
  // The awaited command is the awaitedCommand_-th the mailbox took; a byte that came
  // while fewer had been taken came before that command went out.
  beforeAwaited = sentBefore < awaitedCommand_;
  return true;
}

namespace {

// The text of a command without fields; a command with fields has no text of its own
// and must be built by its encoder, so it is never sent from here.
bool FixedText(command_set::TCommandId command, std::string& text) {
  text = std::string(command_set::FixedCommandText(command));
  return !text.empty();
}

}  // namespace

bool TLink::SendDirect(command_set::TCommandId command) {
  std::string text;
  if (!FixedText(command, text)) {
    trace_.AppendTrace(trace_.Stamp() + ">: not sent, a command with fields needs its values\n");
    return false;
  }
  return SendDirect(text);
}

void TLink::SendWithState(command_set::TCommandId command) {
  std::string text;
  if (!FixedText(command, text)) {
    trace_.AppendTrace(trace_.Stamp() + ">: not sent, a command with fields needs its values\n");
    return;
  }
  SendWithState(text, command_set::CommandHandler(command));
}
