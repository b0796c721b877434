#pragma once
// The simulated handset: its state and its side of the line protocol. One
// received line goes in, zero or more pieces of output come out, each with
// the pause to keep before sending it. The model knows nothing of ports or
// threads; the server (or a test) feeds it and paces what it says.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/handset_faults.h"
#include "sim/handset_profile.h"
#include "sim/handset_state.h"
#include "sim/line_settings.h"

namespace kavo::sim {

/// A piece of output: bytes to send after waiting `pause_before`.
struct Emission {
  std::string bytes;
  std::chrono::milliseconds pause_before{0};
};

/// The longest command line the handset keeps; longer ones are answered
/// "= ?" once their line end arrives.
inline constexpr std::size_t kMaxCommandLine = 256;

/// The handset's start-up report (sent after a cradle reset).
inline constexpr std::string_view kStartupReport = "r8 KAVELIN DECT boot 2013-06-18 ready";

/// The wake-up answer of the fault r2_wakeups.
inline constexpr std::string_view kR2Answer = "r2";
/// The wake-up answer of the fault unknown_form_wake (note the final space).
inline constexpr std::string_view kUnknownFormAnswer = "= ?; ";
/// The line of ReportR3() and of the fault r3_after.
inline constexpr std::string_view kR3Line = "r3";

class HandsetModel {
 public:
  /// A handset of `profile` in its factory state.
  explicit HandsetModel(const HandsetProfile& profile);
  /// A handset of `profile` in `state` (state.profile must name it).
  HandsetModel(const HandsetProfile& profile, HandsetState state);

  /// Received bytes in any split; lines end at CR, at LF, or at CR LF.
  std::vector<Emission> ReceiveBytes(std::string_view bytes);

  /// Received bytes from a client whose end of the line is set to `client`.
  /// On the handset's own settings the same as ReceiveBytes(bytes). Otherwise
  /// the handset makes out none of them: they are lost, and so is the line
  /// they break into; the client hears nothing back, or with the fault
  /// mismatch_garbage as many bytes of line garbage.
  std::vector<Emission> ReceiveBytes(std::string_view bytes, const LineSettings& client);

  /// What a client set to `client` hears of `out`: all of it on the
  /// handset's settings; otherwise nothing, or with mismatch_garbage line
  /// garbage of the same length at the same times.
  std::vector<Emission> OverLine(const LineSettings& client, std::vector<Emission> out);

  /// Whether a client set to `client` and the handset understand each other.
  bool LineMatches(const LineSettings& client) const { return client == profile_->line; }

  /// One received line without its line end.
  std::vector<Emission> HandleLine(std::string_view line);

  /// The handset is taken out of the cradle: "r6" when it was in the
  /// programming mode (which it then leaves), else nothing.
  std::vector<Emission> TakeOutOfCradle();

  /// Handsets put into the cradle in turn, by serial number: the first is in
  /// the cradle now; each TakeOutOfCradle puts the next one in, in its
  /// profile's factory state. After the last one the cradle stays empty and
  /// nothing answers. An empty list: one handset, the profile's serial number.
  void SetHandsetSequence(std::vector<std::uint32_t> serial_numbers);
  /// The serial number the identity answer carries.
  std::uint32_t SerialNumber() const;
  /// No handset in the cradle (the sequence is used up).
  bool CradleEmpty() const { return cradle_empty_; }

  /// The start-up report line, unasked (as after a power-up in the cradle).
  std::vector<Emission> StartupReport();

  /// An "r3" line, unasked; the programming mode stays as it is.
  std::vector<Emission> ReportR3();

  const HandsetProfile& Profile() const { return *profile_; }
  const HandsetState& State() const { return state_; }
  /// Replaces the state; counts as a change.
  void SetState(HandsetState state);
  void SetBatteryMillivolts(int mv);
  void SetTemperature(int celsius);

  HandsetFaults& Faults() { return faults_; }
  const HandsetFaults& Faults() const { return faults_; }

  bool InProgrammingMode() const { return programming_mode_; }
  bool TestLoopActive() const { return test_loop_step_ == 3; }
  /// Grows by one with every change of the state (for saving it).
  std::uint64_t StateVersion() const { return state_version_; }
  /// Command lines received (not counting empty lines).
  std::uint64_t CommandsReceived() const { return commands_received_; }

 private:
  struct Answer;
  Answer Execute(const std::vector<std::string_view>& words);
  Answer ExecuteRegister(bool write, const std::vector<std::string_view>& args);
  Answer ExecuteNumber(NibbleString& number, bool write, const std::vector<std::string_view>& args);
  Answer ExecuteBusyNumber(bool write, const std::vector<std::string_view>& args);
  Answer ExecuteSari(bool write, const std::vector<std::string_view>& args);
  Answer Execute126(const std::vector<std::string_view>& args);
  std::string BatteryAnswer() const;
  std::string TemperatureAnswer(bool celsius_offset_form) const;
  bool SensorTemperatureFirmware() const;
  void Changed() { ++state_version_; }
  std::vector<Emission> Shape(const std::string& answer_line);
  std::string Garbage(std::size_t length, bool printable);
  std::string LineGarbage(std::size_t length);

  const HandsetProfile* profile_;
  HandsetState state_;
  HandsetFaults faults_;
  /// An answer held back by late_answers, sent before the next one.
  std::vector<Emission> held_answer_;
  bool programming_mode_ = false;
  int test_loop_step_ = 0;
  std::vector<std::uint32_t> sequence_;
  std::size_t sequence_at_ = 0;
  bool cradle_empty_ = false;
  std::uint64_t state_version_ = 0;
  std::uint64_t commands_received_ = 0;
  // Line assembly.
  std::string line_;
  bool line_overflow_ = false;
  bool last_was_cr_ = false;
};

}  // namespace kavo::sim
