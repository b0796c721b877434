// The dialogue's own state: which answer it awaits and how that answer is decoded, the
// tick counter and the retries, the read-all and write-all runs and the multi-command
// reads and writes, and what the identification learned of the handset in the cradle.
// The dialogue's parts change it; the window, the headless session and the tests ask
// its named questions (RunActive, Stalled, Phase) instead of reading the counters.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "dialogue/held_values.h"
#include "ui/link_state.h"

/// Which decoding the next answer line gets. The numbers are the ones the trace shows
/// ("Status=7"); the parameter answers run from 1 to 39.
enum class TAnswerHandler : int {
  None = -1,           ///< the command has no answer of its own (wake-up, identification)
  HandsetReset = 0,    ///< the handset reset, and the idle dialogue
  AccessCode = 1,
  Park = 2,
  PcNumber = 3,
  Sari = 4,
  AlarmNumber = 5,
  Pin = 6,
  Audio = 7,
  Range = 9,
  Options = 10,
  Firmware = 12,
  SerialNumber = 13,
  Battery = 14,
  TestLoopActive = 16,
  Tramveko = 17,
  TramvekoDtmf = 18,
  Temperature = 19,
  Shocks = 20,
  Sensors = 21,
  BusyNumber = 22,
  BusyHandling = 23,
  OffHook = 24,
  TestLoopStep1 = 25,
  TestLoopStep2 = 26,
  FeaturePack = 27,
  Phrase = 28,
  DialPause = 38,
  Ring = 39,
  FactoryReset = 98,
  ManualCommand = 99,
  ConnectionStart = 998,  ///< from the start of a connection through its identification
  ConnectionEnd = 999,
};

/// The handler's number as the trace shows it.
constexpr int HandlerNumber(TAnswerHandler handler) { return static_cast<int>(handler); }

/// What a run of the dialogue is doing.
enum class TRunPhase {
  None,        ///< no run: the dialogue answers single reads and writes
  ReadAll,     ///< the read-all run (also after a connection and a factory reset)
  WriteAll,    ///< the write-all run
  ChainRead,   ///< a read of several commands (busy numbers, shock and sensors, Tramveko)
  ChainWrite,  ///< a write of several commands
};

struct TDialogueRun {
  /// Ticks without progress after which the handset counts as lost; the tick counter
  /// stops counting there.
  static constexpr int kTickLimit = 46;
  /// Repeats of a command allowed after "= ?" or a missed wake-up.
  static constexpr int kRetries = 3;
  /// Ticks a whole run may take: a read-all or write-all run is about 25 exchanges,
  /// each answered within 500 ms by a slow handset, with a tick to spare for each.
  static constexpr int kRunTickCeiling = 200;

  /// Which decoding the next answer line gets.
  TAnswerHandler AnswerHandler = TAnswerHandler::HandsetReset;
  /// The status line holds why the last connection ended (red) while the dialogue
  /// connects again by itself: the progress texts leave it there until the handset
  /// answers or the technician acts.
  bool ReasonShown = false;
  /// The command now awaited carries a secret (access code, PIN), and so does its
  /// answer: decided when the command is sent, from the command itself.
  bool AwaitingSecret = false;
  /// The command sent before the awaited one carried a secret: a duplicate of its
  /// answer may still come.
  bool PreviousSecret = false;
  /// A command with a secret was sent and no line has been taken as its answer yet: its
  /// answer may still come, late.
  bool UnansweredSecret = false;
  /// Ticks since the last command was sent (or the last reset); at most kTickLimit
  /// outside Waking.
  int TickCounter = 0;
  /// Ticks since the run under way began; 0 without a run.
  int RunTicks = 0;
  /// Repeats still allowed; kRetries after every send-with-state and every connect.
  int RetriesLeft = kRetries;
  /// The read-all run's step (1 to 19) and the write-all run's budget; 0 = no run.
  int ReadAllStep = 0;
  int WriteAllBudget = 0;
  /// A multi-command read or write is under way.
  bool ReadChain = false;
  bool WriteChain = false;
  /// The text of the last command handed to send-with-state; "= ?" resends it.
  std::string LastCommand;
  /// This connection handles each answer line as its line end arrives (answer pacing):
  /// set at the identification when the program state asks for it; a "= ?", a line
  /// passed over or a time-out sets it back (tick pacing for the rest of the
  /// connection), and so does every opening and closing of the port.
  bool AnswerPaced = false;
  /// A port was chosen by the port search; while not, the tick searches again.
  bool PortChosen = false;
  /// The firmware answer showed a low-voltage handset.
  bool LowVoltageHandset = false;
  /// A write of the running write-all run was not sent because its value does not fit
  /// the handset's field; the end of the run reports that instead of "done".
  bool WriteRefused = false;
  /// The dial-pause value of the last read; the dial-pause write sends it back unchanged.
  int DialPauseValue = 0;
  /// The handset's last answer of each register whose fields the editors show with less
  /// than it holds; its writes keep what the technician did not change.
  held_values::THeldRegisters Held;
  /// Held values the writes to this handset replaced, oldest first; the first
  /// ReplacedShown of them the status line has shown.
  std::vector<held_values::TReplaced> Replaced;
  std::size_t ReplacedShown = 0;

  /// The registers this handset answered "not supported" ("r 1"): 27 (shock, and with
  /// it the sensors), 39 (ring), 43 (phrase).
  std::set<int> Unsupported;
  /// Of those, the ones a write of the run under way was answered "r 1" for; the end of
  /// the run names them.
  std::set<int> UnsupportedWrites;

  /// Forgets what the last handset held: a new identification.
  void ForgetHeld() {
    Held = {};
    Unsupported.clear();
    Replaced.clear();
    ReplacedShown = 0;
  }

  /// A run (read all, write all, or a multi-command read or write) is under way.
  bool RunActive() const { return ReadAllStep != 0 || WriteAllBudget != 0 || ReadChain || WriteChain; }
  /// What the run under way is doing.
  TRunPhase Phase() const {
    if (ReadAllStep != 0) return TRunPhase::ReadAll;
    if (WriteAllBudget != 0) return TRunPhase::WriteAll;
    if (ReadChain) return TRunPhase::ChainRead;
    if (WriteChain) return TRunPhase::ChainWrite;
    return TRunPhase::None;
  }
  /// A run whose last answer could not be used (not understood after the retries, line
  /// noise, an over-long line) waits for nothing: the link is Ready, no command is out,
  /// and the handset-lost time-out only watches a command that is out. Once the run has
  /// had the ticks that time-out allows, it will not go on by itself.
  bool Stalled(TLinkState link) const {
    return link == TLinkState::Ready && RunActive() && TickCounter >= kTickLimit;
  }
  /// Ends every run and forgets the awaited answer (a closed link).
  void EndRuns() {
    ReadAllStep = 0;
    WriteAllBudget = 0;
    ReadChain = false;
    WriteChain = false;
  }
};
