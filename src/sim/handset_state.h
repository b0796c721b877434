#pragma once
// The changeable state of a simulated handset and its human-readable state
// file: "key = value" lines, "#" comments. The file is written atomically
// (temporary file, then rename) so an interrupted save keeps the old file.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "sim/handset_profile.h"

namespace kavo::sim {

/// What a technician (or a test) can change in a handset, plus the two
/// measured values that a test can set.
struct HandsetState {
  std::string profile;  ///< name of the profile this state belongs to
  int battery_mv = 0;
  int temperature_c = 0;
  std::uint16_t feature_pack = 0;
  std::string park;  ///< hex text; empty = not subscribed
  bool has_sari = false;
  std::uint32_t sari = 0;
  RegisterWords factory_access_code;
  NibbleString alarm_number;
  NibbleString pc_number;
  std::array<NibbleString, 4> busy_numbers;
  std::map<std::uint8_t, RegisterWords> registers;  ///< supported registers only

  bool operator==(const HandsetState&) const = default;
};

/// Which part of the state a factory reset brings back.
enum class ResetScope {
  kParameters,  ///< parameter registers except the access code ("c 126 d 1 0")
  kSettings,    ///< registers, access codes and numbers ("c 126 d 0 0")
  kComplete,    ///< everything, with feature pack and subscription ("c 126 d 2 0")
};

/// The factory state of `profile`.
HandsetState DefaultState(const HandsetProfile& profile);

/// Brings back the profile's defaults for `scope`; battery and temperature
/// (measurements, not settings) are kept.
void ResetState(HandsetState& state, const HandsetProfile& profile, ResetScope scope);

/// The state as state-file text.
std::string FormatStateFile(const HandsetState& state);

/// Reads state-file text over `state` (which holds the profile's defaults):
/// keys not present keep their value. Returns false with a message naming
/// the line on any malformed line, unknown key, or a register the profile
/// does not have; `state` may then be partly changed.
bool ParseStateFile(const std::string& text, const HandsetProfile& profile, HandsetState& state,
                    std::string& error);

/// Reads the "profile" key of state-file text, or "" when there is none.
std::string ProfileOfStateFile(const std::string& text);

/// Reads a whole file. Returns false when it cannot be opened (errno kept).
bool ReadTextFile(const std::string& path, std::string& text);

/// Writes `text` to `path` through "<path>.tmp" and rename, flushed to disk
/// first. On failure the old file is untouched and `error` says why.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace kavo::sim
