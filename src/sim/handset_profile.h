#pragma once
// Profiles of the simulated handset: the fixed facts of one handset kind
// (identity, firmware, feature pack, which registers it has) and the factory
// defaults of everything a technician can change. Profiles are data; the
// model reads them and never branches on a profile's name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/line_settings.h"

namespace kavo::sim {

/// The two 16-bit words a parameter register holds.
struct RegisterWords {
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  bool operator==(const RegisterWords&) const = default;
};

/// A dialling number as the handset stores it: 32 nibbles, one upper-case hex
/// character each ("C" = "*", "D" = "#" or flag, "F" = unused). The first
/// nibble is the alarm flag (alarm number) or the index (busy numbers).
using NibbleString = std::string;

/// The manufacturer code of Kavelin's own handsets, as the identity answer
/// carries it (five hex characters, the value fits 16 bits).
inline constexpr std::uint32_t kOwnManufacturerCode = 0x0C5A;

/// Everything that makes one kind of handset.
struct HandsetProfile {
  std::string name;         ///< command-line name, e.g. "vyx"
  std::string description;  ///< one line for --help and the docs
  std::uint32_t manufacturer_code = kOwnManufacturerCode;  ///< 5 hex digits
  std::uint32_t serial_number = 0;  ///< 5 hex digits (20 bits)
  std::string firmware;             ///< answer text of "c 1b"
  /// Settings of the handset's programming line; a client set otherwise is
  /// not understood (every profile: 19200 baud, 8N1).
  LineSettings line;

  // Factory defaults (what the factory resets bring back).
  std::uint16_t feature_pack = 0;
  std::string park;            ///< hex text; empty = not subscribed
  bool has_sari = false;
  std::uint32_t sari = 0;      ///< 31 bits, meaningful when has_sari
  RegisterWords factory_access_code;
  NibbleString alarm_number;   ///< 32 nibbles
  NibbleString pc_number;      ///< 32 nibbles
  std::vector<NibbleString> busy_numbers;  ///< 4 x 32 nibbles
  int battery_mv = 3950;
  int temperature_c = 25;
  /// Supported parameter registers with their defaults; a register not
  /// listed answers "r 1".
  std::map<std::uint8_t, RegisterWords> registers;
};

/// All built-in profiles; the first is the default.
const std::vector<HandsetProfile>& Profiles();

/// The profile named `name`, or nullptr.
const HandsetProfile* FindProfile(const std::string& name);

/// The default profile (the common handset model).
const HandsetProfile& DefaultProfile();

/// Builds a 32-nibble string from its leading nibbles (upper-cased, "F"
/// filled). Characters other than hex digits become "F"; extra ones are cut.
NibbleString MakeNibbles(const std::string& leading);

/// The 32 nibbles in eight groups of four separated by spaces (39 chars).
std::string GroupNibbles(const NibbleString& nibbles);

}  // namespace kavo::sim
