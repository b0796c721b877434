// A programming session without a window: one TFormMain with its controls, state,
// engine and 100 ms tick on the steady clock, driven by pressing the window's own
// buttons and running its own handlers. Each step waits on the session's tick loop
// until the dialogue is done with it and says how it ended.
//
// One session belongs to one thread; several sessions may run at once, each in its
// own thread, each driving its own cradle.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_main.h"
#include "serial/my_loader.h"

/// How a step of a session ended. The command-line tool turns these into exit codes.
enum class TSessionResult {
  Ok,
  VerifyDifference,  ///< the handset holds other values than were written
  NoHandset,         ///< no handset answered, or it left, or the dialogue timed out
  PortError,         ///< no cradle found, or its port could not be opened
  FileError,         ///< a configuration file could not be read, parsed or written
  UsageError,        ///< the step makes no sense now (not connected, wrong handset)
  Interrupted,       ///< the caller asked to stop
};

/// "ok", "verify difference", ... for messages.
const char* SessionResultName(TSessionResult result);

/// What the session is doing, for progress displays.
enum class TSessionPhase {
  SearchingPort,
  Waking,
  Identifying,
  Reading,
  Writing,
  Command,
  WaitingForRemoval,
  Disconnecting,
  /// Waking or identifying, and nothing heard from the cradle since the wake-up began:
  /// no handset in it (yet).
  WaitingForHandset,
};

const char* SessionPhaseName(TSessionPhase phase);

/// One tick's worth of progress.
struct TSessionProgress {
  TSessionPhase phase = TSessionPhase::SearchingPort;
  int readAllStep = 0;     ///< the read-all run's step (0 = none)
  int writeAllBudget = 0;  ///< the write-all run's budget left (0 = none)
  long ticks = 0;          ///< ticks run by this session so far
};

/// The window layout whose settings a session reads and writes.
enum class TLayoutChoice {
  Vyx,       ///< one page for the common model
  Standard,  ///< the full page set (the window's "ADVANCED")
};

/// When the dialogue takes the handset's answers.
enum class TPacing {
  Tick,    ///< at the 100 ms tick (the window's timer), one exchange per tick
  Answer,  ///< after the identification, each as soon as its line end arrives
};

struct TSessionSettings {
  /// The port ("/dev/ttyUSB0"); "" = the cradle the window's port search picks.
  std::string port;
  /// MINI mode (19200 baud, cradle driver "Silabser") or NORMAL mode (9600 baud,
  /// cradle driver "USBSER").
  TConnectionMode mode = TConnectionMode::Mini;
  /// The Vyx layout or the standard one.
  TLayoutChoice layout = TLayoutChoice::Vyx;
  /// Tick pacing (the default) or answer pacing.
  TPacing pacing = TPacing::Tick;
  /// Language code of the window texts ("EN", "DE", "RU", "SP", "F", "I").
  std::string language = "EN";
  /// A simulated handset beside the session ("SIMULATE"), of this profile ("" = default).
  bool simulate = false;
  std::string simulatedProfile;
  std::string simulatorProgram = "kavo-handset-sim";
  /// Where languages.xml is found (see ProgramDataFolders).
  std::vector<std::string> dataFolders;
  /// How long to wait for a cradle and for a handset to be identified and read.
  std::chrono::milliseconds handsetTimeout{20000};
  /// How long one read-all or write-all run may take.
  std::chrono::milliseconds runTimeout{30000};
  /// The time limit of the whole work, from the session's start (or StartTimeLimit)
  /// to its end; 0 = none. Every wait ends by it, a shorter limit of its own still
  /// holds; a step that reaches it fails with NoHandset, naming what it was doing.
  /// The goodbye ("c 4") comes after it.
  std::chrono::milliseconds timeLimit{0};
};

/// The configuration elements the template applies and write all writes, of the layout
/// in force: the ones a verification compares.
std::vector<std::string> TemplateElementNames(bool vyxLayout);
/// The elements a write of a full configuration changes: the template's and the
/// feature pack.
std::vector<std::string> WrittenElementNames(bool vyxLayout);

class TProgrammingSession {
public:
  explicit TProgrammingSession(const TSessionSettings& settings);
  /// Leaves the handset and the port clean: the run under way is finished and the
  /// connection ended with the normal disconnect.
  ~TProgrammingSession();
  TProgrammingSession(const TProgrammingSession&) = delete;
  TProgrammingSession& operator=(const TProgrammingSession&) = delete;

  /// Told at every tick.
  std::function<void(const TSessionProgress&)> OnProgress;
  /// Asked at every tick; true ends the step waiting with Interrupted. The run under
  /// way then ends: a read at once, a write after the command in flight is answered;
  /// Disconnect then says goodbye.
  std::function<bool()> StopRequested;
  /// Told every text of the trace (secrets masked), for a log file.
  std::function<void(const std::string&)> OnTrace;

  /// Chooses the port, presses the start button and waits until the handset is
  /// identified and its read-all run is done.
  TSessionResult Connect();
  /// After the handset left: waits (without time limit, until stopped) for the next
  /// one to be identified and read.
  TSessionResult WaitForNextHandset();
  /// Waits (without time limit, until stopped) until the handset leaves the cradle.
  TSessionResult WaitUntilHandsetLeaves();
  /// Read all, and wait for the run.
  TSessionResult ReadAll();
  /// Write all (every value marked for writing), and wait for the run.
  TSessionResult WritePending();
  /// Writes what is pending, reads everything again and compares the elements
  /// named (as the configuration document holds them) before and after; the ones
  /// that differ are listed as "name: wrote 'x', read 'y'".
  TSessionResult WriteAndVerify(const std::vector<std::string>& elements,
                                std::vector<std::string>& differences);
  /// The elements' values as the configuration document holds them now (as the
  /// editors show them; "(none)" for an element the layout lacks).
  std::map<std::string, std::string> ElementValues(const std::vector<std::string>& names);
  /// What changed among `elements` since `before` (ElementValues of an earlier moment,
  /// e.g. before a load): "name: 'held' -> 'new'", secrets masked as messages show
  /// them; a changed setting in a register the handset does not support as
  /// "name: not supported by this handset".
  std::vector<std::string> ChangesSince(const std::map<std::string, std::string>& before,
                                        const std::vector<std::string>& elements);
  /// One change of ChangesSince, in parts: the element, the held and the new value as
  /// messages show them (secrets masked); `unsupported` for a setting in a register the
  /// handset does not support (the values then empty).
  struct TChange {
    std::string setting;
    std::string before;
    std::string after;
    bool unsupported = false;
  };
  std::vector<TChange> ChangeListSince(const std::map<std::string, std::string>& before,
                                       const std::vector<std::string>& elements);
  /// The configuration document of the editors as Save would write it, as bytes.
  std::string DocumentBytes();
  /// Write all, rehearsed: the write-all run goes through the dialogue exactly as
  /// WritePending's does, but no command reaches the handset. The port is set aside
  /// for the run; each command goes to `answer` instead (its line, without line end),
  /// whose bytes are taken as the handset's answer; then the port is opened again for
  /// the goodbye. `commands` gets the commands as the trace and the log show them
  /// (brace notation, secrets masked), in order; the trace itself records the
  /// rehearsal only as a note.
  TSessionResult RehearseWritePending(const std::function<std::string(const std::string&)>& answer,
                                      std::vector<std::string>& commands);
  /// The configuration files, as the File menu's commands without their dialogs.
  TSessionResult Save(const std::string& path);
  TSessionResult Load(const std::string& path);
  TSessionResult ApplyTemplate(const std::string& path);
  /// One manual command; the answer line as the answer window shows it (the answer to a
  /// command that carries a secret masked).
  TSessionResult ManualCommand(const std::string& command, std::string& answer);
  /// Finishes the run under way and ends the connection ("c 4"), or stops waking.
  /// After a stop request or past the time limit the run is not finished: a read
  /// ends at once, a write once the command in flight is answered.
  TSessionResult Disconnect();
  /// Starts the time limit of the settings afresh from now (the session's start
  /// starts it too); StopTimeLimit lifts it, for waits that have no limit.
  void StartTimeLimit();
  void StopTimeLimit();
  /// The time limit is set and has passed.
  bool PastTimeLimit() const;

  /// Why the last step did not end Ok (in the window's words where it has them).
  const std::string& Message() const { return message_; }
  /// The held values the last write replaced, because the technician or the file
  /// changed a setting the editors could not show as the handset held it ("busy timer:
  /// the handset held 1300 s (FF), now 1280 s").
  const std::vector<std::string>& Replaced() const { return replaced_; }
  /// The identified handset: serial number as the window shows it (12 digits), its
  /// check character, firmware; empty before an identification.
  std::string SerialText() const;
  std::string CheckCharacter() const;
  std::string Firmware() const;
  long SerialNumber() const { return form_->State().IdentifiedSerialNumber; }
  /// The window's proposed file name for the identified handset.
  std::string ProposedFileName() const;
  /// The port in use ("/dev/pts/3"), once chosen.
  std::string Port() const;
  /// Ticks run so far.
  long Ticks() const { return ticks_; }
  /// Line ends taken between ticks so far (answer pacing).
  long LineEnds() const { return lineEnds_; }
  /// Whether a handset is connected and the dialogue is idle.
  bool Idle() const;
  bool Connected() const;

  TFormMain& Form() { return *form_; }
  const TFormMain& Form() const { return *form_; }

private:
  /// The setting of that element lies in a register this handset answered "not
  /// supported": it is not held, whatever the editors show.
  bool Unsupported(const std::string& element) const;
  /// How a wait ended: its condition, its own limit, the time limit, a stop request.
  enum class TWait { Done, TimedOut, TimeLimit, Stopped };
  /// FileError naming the values the last load or template refused; Ok without any.
  TSessionResult RefusedValues(const std::string& path);
  /// Ticks until done. withinTimeLimit: the time limit ends the wait too (not for
  /// the goodbye, which comes after it).
  TWait RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                 TSessionPhase phase, bool stoppable = true, bool withinTimeLimit = true);
  /// Waits for the next tick and runs it; a line end that arrives meanwhile on an
  /// answer-paced connection is taken at once instead, and the tick is still to come.
  void Tick(TSessionPhase phase);
  /// What the session is doing in a wait of that phase, as progress shows it.
  TSessionPhase ShownPhase(TSessionPhase phase) const;
  bool Stopping() const { return StopRequested && StopRequested(); }
  /// The failures of a wait that was stopped or reached the time limit, with the phase
  /// it was in.
  TSessionResult StoppedFailure();
  TSessionResult TimeLimitFailure();
  bool ChoosePort();
  TSessionResult WaitIdentifiedAndRead(bool untilStopped);
  TSessionResult RunToIdle(TSessionPhase phase);
  TSessionResult Fail(TSessionResult result, const std::string& text);
  /// A run that waits for no answer and will not go on by itself (the dialogue's word).
  bool Stalled() const;
  /// The port went away after it had been open in this session (the cradle unplugged
  /// or its USB adapter gone), as the connection last reported it.
  bool Unplugged() const;
  TSessionResult UnpluggedFailure();

  TSessionSettings settings_;
  std::unique_ptr<TFormMain> form_;
  std::string message_;
  std::vector<std::string> replaced_;
  long ticks_ = 0;
  long lineEnds_ = 0;
  /// Run before each tick while a write is rehearsed: plays the handset's side.
  std::function<void()> beforeTick_;
  /// The trace text of the dialogue: to OnTrace, and whether the cradle said anything.
  void Traced(const std::string& text);
  /// A byte came from the cradle since the link last began waking.
  bool heard_ = false;
  TLinkState lastLink_ = TLinkState::Disconnected;
  bool portWasOpen_ = false;  ///< the port was open at some tick of this session
  std::chrono::steady_clock::time_point nextTick_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  TSessionPhase endedPhase_ = TSessionPhase::SearchingPort;  ///< of the last stopped or timed-out wait
};
