/*
 * Operates the main window's form in place of a person: a session clicks the form's buttons, then
 * waits until the link and run states show that the step has ended. Connect comes first; reads,
 * writes and manual commands are refused unless the link is ready and no run is active. Waits go
 * through RunUntil, which repeats Tick, and Tick runs the form's timer handler on the calling
 * thread. How a wait ended is turned into a TSessionResult, with its text kept in message_.
 * Disconnect finishes or cuts short the run, says goodbye and closes the port; the destructor
 * calls it too.
 */
#include "app/session.h"

#include <thread>

#include "config/config_elements.h"
#include "config/config_files.h"
#include "dialogue/optional_registers.h"
#include "serial/my_api.h"
#include "serial/platform/wake_event.h"
#include "values/vartype.h"
#include "xml/xml_access.h"

namespace {

constexpr std::chrono::milliseconds kTickPeriod{100};
// "Until stopped": longer than any session lives.
constexpr std::chrono::milliseconds kForever = std::chrono::hours(24 * 365);
// A manual command is answered or given up by the dialogue well within this.
constexpr std::chrono::milliseconds kCommandLimit{10000};
// The goodbye "c 4" is answered within a few ticks.
constexpr std::chrono::milliseconds kGoodbyeLimit{3000};
// A run ended by a stop request or the time limit: how long the answer of a write in
// flight is awaited before the goodbye.
constexpr std::chrono::milliseconds kInFlightLimit{1000};

// The editors show some numbers right-aligned (" 77"): the same setting as "77".
std::string Trimmed(const std::string& text) {
  // Only spaces are cut, and a text of nothing but spaces becomes "", so a blank editor equals an
  // empty one. For " 77" first is 1 and the last non-space is 2, which gives substr(1, 2), "77".
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Lists the elements a verification may compare. An element without a control in the chosen layout
// has no editor to compare and is left out; feature_package is added on request even when it is
// not part of a template.
std::vector<std::string> ElementNames(bool vyxLayout, bool withFeaturePack) {
  std::vector<std::string> names;
  for (const TConfigElement& element : kConfigElements) {
    if (std::holds_alternative<std::monostate>(ControlOf(element, vyxLayout))) continue;
    // Write all does not write it, and read all does not read it back: it is never
    // counted as verified.
    if (element.ownButtonOnly) continue;
    const bool featurePack = std::string(element.name) == "feature_package";
    if (element.inTemplate || (withFeaturePack && featurePack)) names.push_back(element.name);
  }
  return names;
}

}  // namespace

// The switch has no default, so compilers that check enumerations can point out a result added
// without a name; "?" is left for a value outside the enumeration.
const char* SessionResultName(TSessionResult result) {
  switch (result) {
    case TSessionResult::Ok: return "ok";
    case TSessionResult::VerifyDifference: return "verify difference";
    case TSessionResult::NoHandset: return "no handset";
    case TSessionResult::PortError: return "port error";
    case TSessionResult::FileError: return "file error";
    case TSessionResult::UsageError: return "usage error";
    case TSessionResult::Interrupted: return "interrupted";
  }
  return "?";
}

const char* SessionPhaseName(TSessionPhase phase) {
  switch (phase) {
    case TSessionPhase::SearchingPort: return "searching the cradle";
    case TSessionPhase::Waking: return "waking";
    case TSessionPhase::Identifying: return "identifying";
    case TSessionPhase::Reading: return "reading";
    case TSessionPhase::Writing: return "writing";
    case TSessionPhase::Command: return "command";
    case TSessionPhase::WaitingForRemoval: return "waiting for the next handset";
    case TSessionPhase::Disconnecting: return "disconnecting";
    case TSessionPhase::WaitingForHandset: return "waiting for a handset";
  }
  return "?";
}

std::vector<std::string> TemplateElementNames(bool vyxLayout) {
  return ElementNames(vyxLayout, false);
}

std::vector<std::string> WrittenElementNames(bool vyxLayout) {
  return ElementNames(vyxLayout, true);
}

// The settings reach the form as the words of a command line. The order matters: the trace is
// hooked up before the window is shown, so the lines of the showing are passed on, and the time
// limit starts last, so building the form does not use it up. The trace callback holds this, which
// ties it to the session's address until the destructor takes it off.
TProgrammingSession::TProgrammingSession(const TSessionSettings& settings)
    : settings_(settings) {
  TFormMain::TStartContext start;
  if (!settings.language.empty()) start.arguments.push_back(settings.language);
  if (settings.layout == TLayoutChoice::Standard) start.arguments.push_back("ADVANCED");
  if (settings.simulate) {
    start.arguments.push_back(settings.simulatedProfile.empty()
                                  ? std::string("SIMULATE")
                                  : "SIMULATE=" + settings.simulatedProfile);
  }
  start.dataFolders = settings.dataFolders;
  start.simulatorProgram = settings.simulatorProgram;
  form_ = std::make_unique<TFormMain>(nullptr, start);
  form_->Trace().OnTrace = [this](const std::string& text) { Traced(text); };
  // The mode is chosen before the window is shown: its port search looks for the
  // cradle of the mode in force.
  if (settings.mode == TConnectionMode::Normal) form_->Image2->Click();
  form_->Connection().SetAnswerPacing(settings.pacing == TPacing::Answer);
  form_->UserShow();
  StartTimeLimit();
}

// heard_ is derived from the trace text, so a change to the format of that text would leave
// ShownPhase reporting WaitingForHandset while a handset is being woken or identified.
void TProgrammingSession::Traced(const std::string& text) {
  // A received byte is traced as "<ms>[<tick>]<(0x72):...".
  if (text.find("]<(") != std::string::npos) heard_ = true;
  if (OnTrace) OnTrace(text);
}

// Each call starts a full new span from now. A limit of zero or less leaves deadline_ empty, which
// PastTimeLimit and RunUntil take as no limit.
void TProgrammingSession::StartTimeLimit() {
  deadline_.reset();
  if (settings_.timeLimit.count() > 0) deadline_ = std::chrono::steady_clock::now() + settings_.timeLimit;
}

void TProgrammingSession::StopTimeLimit() { deadline_.reset(); }

bool TProgrammingSession::PastTimeLimit() const {
  return deadline_ && std::chrono::steady_clock::now() >= *deadline_;
}

// endedPhase_ is set by RunUntil when a wait ends without being done, so this text and that of
// TimeLimitFailure are right only directly after such a wait.
TSessionResult TProgrammingSession::StoppedFailure() {
  return Fail(TSessionResult::Interrupted,
              std::string("stopped while ") + SessionPhaseName(endedPhase_));
}

// Requires that the port was open once in this session: a port missing from the start is an
// ordinary port error, not an unplugged cradle. Tick forgets an old failure as soon as it finds
// the port open.
bool TProgrammingSession::Unplugged() const {
  const std::optional<TPortOpenFailure>& failure = form_->Connection().LastPortFailure();
  return portWasOpen_ && failure && failure->problem == TPortProblem::Missing;
}

TSessionResult TProgrammingSession::UnpluggedFailure() {
  // Not "no handset answered": the port itself is gone, which needs the cradle
  // plugged in again rather than a handset put in.
  const std::optional<TPortOpenFailure>& failure = form_->Connection().LastPortFailure();
  return Fail(TSessionResult::PortError,
              "the cradle was unplugged (the port is gone: " + (failure ? failure->osText : "") + ")");
}

TSessionResult TProgrammingSession::TimeLimitFailure() {
  // The cast drops fractions, so a limit of 1500 ms is reported as "1 s".
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(settings_.timeLimit).count();
  return Fail(TSessionResult::NoHandset, "the time limit of " + std::to_string(seconds) +
                                             " s ran out while " + SessionPhaseName(endedPhase_));
}

// The goodbye is still traced, so the callback is taken off only after it, and before the members
// it uses are destroyed.
TProgrammingSession::~TProgrammingSession() {
  Disconnect();
  form_->Trace().OnTrace = nullptr;
}

// The main steps clear message_ when they begin, so it belongs to the latest of them. Disconnect
// leaves it alone, and the reason for a failure can still be read after the goodbye.
TSessionResult TProgrammingSession::Fail(TSessionResult result, const std::string& text) {
  message_ = text;
  return result;
}

bool TProgrammingSession::Stalled() const {
  return form_->Run().Stalled(form_->State().LinkState);
}

// Waking and identifying do not count: a handset is connected only once commands can be exchanged
// with it.
bool TProgrammingSession::Connected() const {
  const TLinkState link = form_->State().LinkState;
  return link == TLinkState::Ready || link == TLinkState::AwaitingAnswer;
}

// The link can be ready while a run still has commands to send, so both conditions are needed to
// know that a step is over.
bool TProgrammingSession::Idle() const {
  return form_->State().LinkState == TLinkState::Ready && !form_->Run().RunActive();
}

// Does one of two things per call: takes a single line end early, or sleeps until the next tick is
// due and runs the timer handler. Callers therefore have to loop and test their condition after
// each call. Progress is reported only for a full tick.
void TProgrammingSession::Tick(TSessionPhase phase) {
  const auto now = std::chrono::steady_clock::now();
  // A lag of up to one period is caught up; beyond that the schedule restarts. If nextTick_ lies
  // 250 ms in the past, it moves to 100 ms from now instead of several ticks running back to back.
  if (nextTick_ < now - kTickPeriod) nextTick_ = now + kTickPeriod;  // fell behind: no burst
  const int lineEnd = form_->TimerTick->WakeHandle();
  if (form_->Run().AnswerPaced && lineEnd >= 0 && now < nextTick_) {
    // Until the tick, a line end is taken as it comes; the caller then looks again
    // whether its step is done, and the tick stays due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick_ - now);
    // The time left was rounded up to whole milliseconds: 0.4 ms cut to 0 would make this a wait
    // of no length, repeated until the tick is due.
    if (WaitUntilRaised(lineEnd, static_cast<unsigned>(left.count()))) {
      if (form_->TimerTick->Wake()) {
        ++lineEnds_;
      } else {
        form_->Link().ClearLineEnd();  // nothing takes it now: the tick will
      }
      return;
    }
  }
  std::this_thread::sleep_until(nextTick_);
  nextTick_ += kTickPeriod;
  // Runs ahead of the timer handler so that an answer the rehearsal puts into the mailbox is there
  // when the handler looks.
  if (beforeTick_) beforeTick_();
  if (form_->TimerTick->Enabled() && form_->TimerTick->OnTimer) {
    form_->TimerTick->OnTimer(form_->TimerTick);
    ++ticks_;
  }
  // Each wake-up starts listening afresh for a handset.
  const TLinkState link = form_->State().LinkState;
  // Only the change into Waking resets the flag. Resetting it while the link stays there would
  // forget, at every tick, the bytes already heard.
  if (link == TLinkState::Waking && lastLink_ != TLinkState::Waking) heard_ = false;
  lastLink_ = link;
  // A port open after the tick is one whose earlier failure is over.
  const CDectDownload* engine = form_->Link().Engine();
  if (engine != nullptr && engine->PortOpened()) {
    portWasOpen_ = true;
    form_->Connection().ForgetPortFailure();
  }
  if (!OnProgress) return;
  const TDialogueRun& run = form_->Run();
  TSessionProgress progress;
  progress.phase = ShownPhase(phase);
  progress.readAllStep = run.ReadAllStep;
  progress.writeAllBudget = run.WriteAllBudget;
  progress.ticks = ticks_;
  OnProgress(progress);
}

// The later tests override the earlier ones. A wait begun as Waking shows WaitingForHandset while
// no byte has come, then Waking or Identifying, and Reading once the handset is connected. An
// active write all wins over all of these.
TSessionPhase TProgrammingSession::ShownPhase(TSessionPhase phase) const {
  const TLinkState link = form_->State().LinkState;
  TSessionPhase shown = phase;
  if (link == TLinkState::Waking) shown = TSessionPhase::Waking;
  if (link == TLinkState::Identifying) shown = TSessionPhase::Identifying;
  if ((link == TLinkState::Waking || link == TLinkState::Identifying) && !heard_) {
    shown = TSessionPhase::WaitingForHandset;
  }
  const bool connecting = phase == TSessionPhase::Waking || phase == TSessionPhase::Identifying;
  const TRunPhase running = form_->Run().Phase();
  if (Connected() && (running == TRunPhase::ReadAll || connecting)) shown = TSessionPhase::Reading;
  if (Connected() && running == TRunPhase::WriteAll) shown = TSessionPhase::Writing;
  return shown;
}

// done() is asked first, so a condition that already holds costs no tick and wins over a stop
// request or an expired limit. Both of those are looked at only between ticks, so a wait can
// overrun its end by about one tick and the work done in it.
TProgrammingSession::TWait TProgrammingSession::RunUntil(const std::function<bool()>& done,
                                                         std::chrono::milliseconds limit,
                                                         TSessionPhase phase, bool stoppable,
                                                         bool withinTimeLimit) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The time limit of the whole work ends the wait when it comes first.
  const bool byTimeLimit = withinTimeLimit && deadline_ && *deadline_ < end;
  // Which end came first decides the outcome: with a limit of 60 s and 20 s left of the whole
  // time, the wait ends after 20 s as TimeLimit; with 90 s left it ends after 60 s as TimedOut.
  if (byTimeLimit) end = *deadline_;
  for (;;) {
    if (done()) return TWait::Done;
    if (stoppable && Stopping()) {
      endedPhase_ = ShownPhase(phase);
      return TWait::Stopped;
    }
    if (std::chrono::steady_clock::now() >= end) {
      endedPhase_ = ShownPhase(phase);
      return byTimeLimit ? TWait::TimeLimit : TWait::TimedOut;
    }
    Tick(phase);
  }
}

// With no port in the settings the choice is left to the form's own search, and true means only
// that nothing went wrong. Otherwise an entry matches when it is the name itself or the name
// followed by "(", so "ttyUSB1" does not take "ttyUSB10(...)". If several match, the last is used.
bool TProgrammingSession::ChoosePort() {
  if (settings_.port.empty()) return true;
  TComboBox* box = form_->ComboBoxComPort;
  int index = -1;
  for (int i = 0; i < static_cast<int>(box->Items().size()); ++i) {
    const std::string& item = box->Items()[static_cast<std::size_t>(i)];
    if (item == settings_.port || item.rfind(settings_.port + "(", 0) == 0) index = i;
  }
  // A port the list does not show (a pseudo-terminal, a device without sysfs entry)
  // is taken as named; the engine cuts the text at "(" anyway.
  if (index < 0) index = box->AddItem(settings_.port);
  // Already selected when the port search chose it.
  if (index != box->ItemIndex() && !box->UserSelect(index)) return false;
  // Marks the search as settled, so that Connect goes straight on to the start button.
  form_->Run().PortChosen = true;
  return true;
}

std::string TProgrammingSession::Port() const {
  const std::string text = form_->ComboBoxComPort->Text();
  // "ttyUSB0(text)" gives "ttyUSB0". Without a "(" find returns npos, and substr then keeps the
  // whole text.
  return text.substr(0, text.find('('));
}

// Goes from the simulator to the port to the start button, and each step needs the one before it.
// A time limit that runs out during the port search is reported as a missing cradle, not as a
// missing handset.
TSessionResult TProgrammingSession::Connect() {
  message_.clear();
  TFormMain& f = *form_;
  if (f.State().SimulateHandset && !f.Simulator().Running()) {
    return Fail(TSessionResult::PortError,
                "the simulated handset could not be started: " + f.Simulator().Error());
  }
  if (!ChoosePort()) return Fail(TSessionResult::PortError, "the port cannot be chosen");
  if (!f.Run().PortChosen) {
    const TWait found = RunUntil([&] { return f.Run().PortChosen; }, settings_.handsetTimeout,
                                 TSessionPhase::SearchingPort);
    if (found == TWait::Stopped) return StoppedFailure();
    if (found == TWait::TimedOut || found == TWait::TimeLimit) {
      return Fail(TSessionResult::PortError, "no cradle found: " + f.EditStatusBar->Text());
    }
  }
  // Clicked only when it is up: a click on the pressed button is how Disconnect ends the
  // connection.
  if (!f.SpeedButtonStart->Down() && !f.SpeedButtonStart->UserClick()) {
    return Fail(TSessionResult::PortError, "the start button is not usable");
  }
  return WaitIdentifiedAndRead(false);
}

// Shared by the first connection and by the wait for the next handset. untilStopped replaces the
// handset timeout by kForever, while the time limit of the whole work can still end the wait.
TSessionResult TProgrammingSession::WaitIdentifiedAndRead(bool untilStopped) {
  TFormMain& f = *form_;
  bool portFailed = false;
  const TWait wait = RunUntil(
      [&] {
        // A port that could not be opened sends the start button up.
        if (!f.SpeedButtonStart->Down() && f.State().LinkState == TLinkState::Disconnected) {
          portFailed = true;
          return true;
        }
        // Ready and idle is not enough: serial number 0 means that no handset has been identified
        // yet. A stalled run also ends the wait, since waiting on would only use up the timeout.
        return (Idle() && f.State().IdentifiedSerialNumber != 0) || Stalled();
      },
      untilStopped ? kForever : settings_.handsetTimeout, TSessionPhase::Waking);
  // Done covers success, a failed port and a stalled run alike, so those two are sorted out before
  // the wait's own outcome is looked at.
  if (portFailed && Unplugged()) return UnpluggedFailure();
  if (portFailed) return Fail(TSessionResult::PortError, f.EditStatusBar->Text());
  if (Stalled()) {
    return Fail(TSessionResult::NoHandset,
                "the handset's answers could not be read: " + f.EditStatusBar->Text());
  }
  if (wait == TWait::Stopped) return StoppedFailure();
  if (wait == TWait::TimeLimit) return TimeLimitFailure();
  if (wait == TWait::TimedOut) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(settings_.handsetTimeout).count();
    // The two texts separate a handset that answered but was not read to the end from one that
    // never got as far as being connected.
    return Fail(TSessionResult::NoHandset,
                Connected() ? "the handset was not read within " + std::to_string(seconds) +
                                  " s: " + f.EditStatusBar->Text()
                            : "no handset answered within " + std::to_string(seconds) + " s");
  }
  return TSessionResult::Ok;
}

// Expects the start button to be still down from Connect. With the button up and the link
// disconnected, the first look already counts as a failed port.
TSessionResult TProgrammingSession::WaitForNextHandset() {
  message_.clear();
  return WaitIdentifiedAndRead(true);
}

// A handset counts as gone when the link is neither ready nor awaiting an answer, so a call
// without a connected handset returns Ok at once.
TSessionResult TProgrammingSession::WaitUntilHandsetLeaves() {
  message_.clear();
  const TWait wait =
      RunUntil([&] { return !Connected(); }, kForever, TSessionPhase::WaitingForRemoval);
  if (wait == TWait::Stopped) return StoppedFailure();
  if (wait == TWait::TimeLimit) return TimeLimitFailure();
  return TSessionResult::Ok;
}

// Expects the caller to have started the run already, because an idle link at the first look
// counts as finished. Stalled answers, an unplugged cradle and a lost handset are tested before
// the time limits, so that the message names the cause rather than the time that ran out.
TSessionResult TProgrammingSession::RunToIdle(TSessionPhase phase) {
  const TWait wait = RunUntil([&] { return Idle() || !Connected() || Stalled(); },
                              settings_.runTimeout, phase);
  if (wait == TWait::Stopped) return StoppedFailure();
  if (Stalled()) {
    return Fail(TSessionResult::NoHandset,
                "the handset's answers could not be read: " + form_->EditStatusBar->Text());
  }
  if (!Connected() && Unplugged()) return UnpluggedFailure();
  if (!Connected()) {
    return Fail(TSessionResult::NoHandset, "the handset was lost: " + form_->EditStatusBar->Text());
  }
  if (wait == TWait::TimeLimit) return TimeLimitFailure();
  if (wait == TWait::TimedOut) {
    return Fail(TSessionResult::NoHandset, "the run did not finish: " + form_->EditStatusBar->Text());
  }
  return TSessionResult::Ok;
}

TSessionResult TProgrammingSession::ReadAll() {
  message_.clear();
  if (!Idle()) return Fail(TSessionResult::UsageError, "no handset is connected and idle");
  form_->ButtonAll_R->Click();
  return RunToIdle(TSessionPhase::Reading);
}

TSessionResult TProgrammingSession::WritePending() {
  message_.clear();
  if (!Idle()) return Fail(TSessionResult::UsageError, "no handset is connected and idle");
  replaced_.clear();
  // The form's list also holds the replacements of earlier runs. Its size before the click marks
  // where this run begins: with 3 entries before and 5 after, entries 3 and 4 are taken. They are
  // collected even when the run fails.
  const std::size_t before = form_->Run().Replaced.size();
  form_->ButtonAll_W->Click();
  const TSessionResult result = RunToIdle(TSessionPhase::Writing);
  const std::vector<held_values::TReplaced>& replaced = form_->Run().Replaced;
  for (std::size_t i = before; i < replaced.size(); ++i) {
    replaced_.push_back(held_values::Sentence(replaced[i]));
  }
  return result;
}

// Every name asked for gets an entry, which lets callers use at() with the same names. "(none)"
// stands for an element absent from the document, "" for one without a value attribute.
std::map<std::string, std::string> TProgrammingSession::ElementValues(
    const std::vector<std::string>& names) {
  const CXmlNode document = form_->ConfigFiles().BuildDocument();
  std::map<std::string, std::string> values;
  for (const std::string& name : names) {
    const CXmlNode element = document.Child(name);
    values[name] = element.IsEmpty() ? "(none)" : element.Attribute("value").value_or("");
  }
  return values;
}

TSessionResult TProgrammingSession::WriteAndVerify(const std::vector<std::string>& elements,
                                                   std::vector<std::string>& differences) {
  differences.clear();
  // Must be taken before the write: the read all that follows fills the same editors, and what was
  // meant to be written would then be gone.
  const std::map<std::string, std::string> written = ElementValues(elements);
  TSessionResult result = WritePending();
  if (result != TSessionResult::Ok) return result;
  result = ReadAll();
  if (result != TSessionResult::Ok) return result;
  const std::map<std::string, std::string> read = ElementValues(elements);
  // A setting in a register the handset does not support is not held, whatever the
  // editors still show.
  for (const std::string& name : elements) {
    if (Unsupported(name)) differences.push_back(name + ": not supported by this handset");
  }
  // A second pass, so that the unsupported settings stand together at the head of the list. Values
  // are compared without outer spaces, so " 77" written and "77" read agree.
  for (const std::string& name : elements) {
    if (Unsupported(name)) continue;
    const std::string& wrote = written.at(name);
    const std::string& got = read.at(name);
    if (Trimmed(wrote) != Trimmed(got)) {
      differences.push_back(name + ": wrote '" + ShownElementValue(name, wrote) + "', read '" +
                            ShownElementValue(name, got) + "'");
    }
  }
  if (differences.empty()) return TSessionResult::Ok;
  return Fail(TSessionResult::VerifyDifference,
              std::to_string(differences.size()) + " setting(s) differ");
}

// Goes from the name to its element, from there to the control of the layout in force and on to
// that control's register, which is looked up among those the run has marked. A name that is not a
// known element counts as supported.
bool TProgrammingSession::Unsupported(const std::string& name) const {
  const TConfigElement* element = FindConfigElement(name);
  if (element == nullptr) return false;
  const TControl* control = ControlPointer(*form_, ControlOf(*element, form_->State().VyxLayout));
  return form_->Run().Unsupported.count(optional_registers::RegisterOf(*form_, control)) > 0;
}

// An element missing from before is treated as "(none)", so one that has appeared since is a
// change. Unlike WriteAndVerify, this reports an unsupported setting only when its value differs,
// and then with both values left empty.
std::vector<TProgrammingSession::TChange> TProgrammingSession::ChangeListSince(
    const std::map<std::string, std::string>& before, const std::vector<std::string>& elements) {
  const std::map<std::string, std::string> now = ElementValues(elements);
  std::vector<TChange> changes;
  for (const std::string& name : elements) {
    const auto held = before.find(name);
    const std::string was = held == before.end() ? "(none)" : held->second;
    if (Trimmed(was) == Trimmed(now.at(name))) continue;
    if (Unsupported(name)) {
      changes.push_back({name, "", "", true});
    } else {
      changes.push_back({name, ShownElementValue(name, Trimmed(was)),
                         ShownElementValue(name, Trimmed(now.at(name))), false});
    }
  }
  return changes;
}

std::vector<std::string> TProgrammingSession::ChangesSince(
    const std::map<std::string, std::string>& before, const std::vector<std::string>& elements) {
  std::vector<std::string> changes;
  for (const TChange& change : ChangeListSince(before, elements)) {
    changes.push_back(change.unsupported
                          ? change.setting + ": not supported by this handset"
                          : change.setting + ": '" + change.before + "' -> '" + change.after + "'");
  }
  return changes;
}

std::string TProgrammingSession::DocumentBytes() {
  return XmlFormatDocument(form_->ConfigFiles().BuildDocument());
}

// Runs the same WritePending as a real write, with answer in the handset's place, and collects the
// commands in the order they are sent. answer gets each line without its line end; what it returns
// is pushed byte by byte unchanged, so it has to supply any line end the link waits for.
TSessionResult TProgrammingSession::RehearseWritePending(
    const std::function<std::string(const std::string&)>& answer, std::vector<std::string>& commands) {
  message_.clear();
  commands.clear();
  if (!Idle()) return Fail(TSessionResult::UsageError, "no handset is connected and idle");
  TFormMain& f = *form_;
  TLink& link = f.Link();
  // The port is set aside: the link runs on its mailbox alone, the session plays the
  // handset's side there. What the trace says meanwhile is kept from the log; the
  // commands are taken as the link hands them over, masked as a real write's log
  // shows them.
  const auto realWorker = link.StartWorker;
  link.ClosePort();
  // Reports success without starting anything, so OpenPort can succeed with no worker behind the
  // mailbox. The link is closed before this swap and again before the real starter is put back,
  // which keeps the two from mixing.
  link.StartWorker = [](CMyLoader&, const std::string&) { return true; };
  f.Trace().OnTrace = [](const std::string&) {};
  link.OnCommandSent = [&commands](const std::string& command) { commands.push_back(command); };
  TSessionResult result = TSessionResult::PortError;
  if (link.OpenPort()) {
    beforeTick_ = [&] {
      CMyApi* mailbox = link.Mailbox();
      CVartype command;
      std::uint32_t pacing = 0;
      // At most one command is taken per tick. No mailbox, no waiting command or a command without
      // a value leaves this tick without an answer.
      if (!mailbox || !mailbox->TakeCommand(command, pacing) || !command.Value()) return;
      std::uint8_t buffer[512];
      const std::size_t length = command.Value()->ToBytes(buffer, sizeof buffer);
      std::string line(reinterpret_cast<const char*>(buffer), length);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      for (const char c : answer(line)) mailbox->PushReceivedByte(static_cast<std::uint8_t>(c));
    };
    result = WritePending();
    // The function refers to this call's parameters and local variables, so it must not remain for
    // a later tick.
    beforeTick_ = nullptr;
  }
  link.ClosePort();
  link.StartWorker = realWorker;
  link.OnCommandSent = nullptr;
  f.Trace().OnTrace = [this](const std::string& text) { Traced(text); };
  if (OnTrace) {
    OnTrace("dry run: write all rehearsed without the handset, " + std::to_string(commands.size()) +
            " command(s) not sent\n");
  }
  // The port again, for the goodbye; the handset stays in its programming mode.
  if (!link.OpenPort()) {
    // Takes precedence over the rehearsal's own result, even when that was Ok.
    return Fail(TSessionResult::PortError, "the port could not be opened again: " + f.EditStatusBar->Text());
  }
  return result;
}

TSessionResult TProgrammingSession::Save(const std::string& path) {
  message_.clear();
  const TXmlResultCode code = form_->ConfigFiles().Save(path);
  if (code != XML_OK) return Fail(TSessionResult::FileError, path + ": " + XmlErrorText(code));
  return TSessionResult::Ok;
}

TSessionResult TProgrammingSession::Load(const std::string& path) {
  message_.clear();
  const XmlResult result = form_->ConfigFiles().Load(path);
  if (result.Failed()) {
    return Fail(TSessionResult::FileError, path + ": " + XmlErrorText(result.code));
  }
  // A file that was read without error can still hold values that were refused, and those make the
  // load fail as well.
  return RefusedValues(path);
}

TSessionResult TProgrammingSession::ApplyTemplate(const std::string& path) {
  message_.clear();
  const XmlResult result = form_->ConfigFiles().ApplyTemplate(path);
  if (result.Failed()) {
    return Fail(TSessionResult::FileError, path + ": " + XmlErrorText(result.code));
  }
  return RefusedValues(path);
}

// Joins the refusals into one message: two of them read "<path>: nothing applied: first; second".
TSessionResult TProgrammingSession::RefusedValues(const std::string& path) {
  const std::vector<std::string>& refused = form_->ConfigFiles().Refused();
  if (refused.empty()) return TSessionResult::Ok;
  std::string text;
  for (const std::string& refusal : refused) text += (text.empty() ? "" : "; ") + refusal;
  return Fail(TSessionResult::FileError, path + ": nothing applied: " + text);
}

TSessionResult TProgrammingSession::ManualCommand(const std::string& command,
                                                  std::string& answer) {
  message_.clear();
  answer.clear();
  if (!Idle()) return Fail(TSessionResult::UsageError, "no handset is connected and idle");
  TFormMain& f = *form_;
  f.RichEditManualAnswer->Clear();
  f.EditManualCommand->SetText(command);
  f.ButtonManualCommand->Click();
  // A command that was sent leaves the link awaiting its answer, so a link still idle right after
  // the click means that nothing went out.
  if (Idle()) {
    return Fail(TSessionResult::UsageError, "the command was not sent: " + f.EditStatusBar->Text());
  }
  const TWait wait =
      RunUntil([&] { return Idle() || !Connected(); }, kCommandLimit, TSessionPhase::Command);
  // The answer window shows the command as sent, then the handset's answer line (a
  // secret's answer masked). A command the handset did not understand ("= ?", asked
  // again within the retries) or did not answer leaves only the command there.
  const std::vector<std::string> lines = f.RichEditManualAnswer->Lines();
  bool sentShown = false;
  // The first line that is not empty is the command itself, and the last one after it becomes the
  // answer. Lines "a", "", "b" give "b"; "a" alone leaves the answer empty.
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (sentShown) answer = line;
    sentShown = true;
  }
  if (wait == TWait::Stopped) return StoppedFailure();
  // A handset lost after it answered is still a failure, but answer stays filled and the message
  // says which of the two happened.
  if (!Connected()) {
    return Fail(TSessionResult::NoHandset,
                (answer.empty() ? "no answer; the handset was lost: " : "the handset was lost: ") +
                    f.EditStatusBar->Text());
  }
  if (wait == TWait::TimeLimit) return TimeLimitFailure();
  if (wait == TWait::TimedOut) return Fail(TSessionResult::NoHandset, "no answer");
  if (answer.empty()) {
    return Fail(TSessionResult::UsageError,
                "the handset did not understand the command (\"= ?\"): " + f.EditStatusBar->Text());
  }
  return TSessionResult::Ok;
}

// Can be called again: with the link disconnected, the port closed and the button up, no step
// below applies. It returns Ok however the goodbye went, since closing the port is the last
// resort.
TSessionResult TProgrammingSession::Disconnect() {
  if (!form_) return TSessionResult::Ok;
  TFormMain& f = *form_;
  // The run under way finishes: what it writes is kept, and the handset is not left
  // between two commands. Then the normal goodbye, "c 4".
  if (Connected() && !Stopping() && !PastTimeLimit()) {
    RunUntil([&] { return Idle() || !Connected() || Stalled(); }, settings_.runTimeout,
             TSessionPhase::Disconnecting);
  }
  // Asked to stop, or past the time limit: the run ends now. A read needs nothing more;
  // a write's command in flight is answered first, so that its outcome is seen.
  const bool hurry = Stopping() || PastTimeLimit();
  // The stop request and the time limit are asked again after the wait above, so one that came
  // during it leads to this short way too.
  if (hurry && Connected() && f.Run().RunActive() && !Stalled()) {
    // Kept before EndRuns(), because whether a write was under way still matters once the run has
    // been ended.
    const TRunPhase running = f.Run().Phase();
    f.Run().EndRuns();
    if (running == TRunPhase::WriteAll || running == TRunPhase::ChainWrite) {
      // The last two arguments switch off the stop request and the time limit for this wait. One
      // of them already holds here and would end the wait at its first look; the same goes for the
      // goodbye below.
      RunUntil([&] { return f.State().LinkState != TLinkState::AwaitingAnswer; }, kInFlightLimit,
               TSessionPhase::Disconnecting, false, false);
    }
  }
  // A run cut short may leave the link awaiting an answer, where Idle() is false, so being
  // connected with no active run is enough for the goodbye when in a hurry.
  const bool runEnded = Idle() || (hurry && Connected() && !f.Run().RunActive());
  if (runEnded && f.SpeedButtonStart->Down()) {
    f.SpeedButtonStart->UserClick();
    RunUntil([&] { return f.State().LinkState == TLinkState::Disconnected; }, kGoodbyeLimit,
             TSessionPhase::Disconnecting, false, false);
  }
  // Still waking or identifying, or the goodbye went unanswered: close the port.
  if (f.State().LinkState != TLinkState::Disconnected || f.Link().IsOpen()) {
    f.Connection().CloseLink();
  }
  // Set directly instead of clicked, because the link is already closed and only the button's
  // state has to follow.
  if (f.SpeedButtonStart->Down()) f.SpeedButtonStart->SetDown(false);
  return TSessionResult::Ok;
}

// Empty until a handset is identified, so that text standing in the editor is not taken for a
// serial number. Each layout has an editor of its own; CheckCharacter follows the same rule.
std::string TProgrammingSession::SerialText() const {
  if (SerialNumber() == 0) return "";
  const bool vyx = form_->State().VyxLayout;
  return (vyx ? form_->EditSerialNumberVyx : form_->EditSerialNumber)->Text();
}

std::string TProgrammingSession::CheckCharacter() const {
  if (SerialNumber() == 0) return "";
  const bool vyx = form_->State().VyxLayout;
  return (vyx ? form_->EditIPEICsVyx : form_->EditIPEICs)->Text();
}

// Has no test for an identified handset: it returns whatever the editor of the current layout
// holds.
std::string TProgrammingSession::Firmware() const {
  const bool vyx = form_->State().VyxLayout;
  return (vyx ? form_->EditFirmwareVyx : form_->EditFirmware)->Text();
}

std::string TProgrammingSession::ProposedFileName() const {
  return TConfigFiles::ProposedFileName(SerialNumber());
}
