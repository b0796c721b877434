#pragma once
// The programmer's reading of answer lines, written again here on purpose
// (not shared with the dialogue code) so the simulated handset is checked
// against the decoding rules themselves: positions count from 0, hex fields
// stop at the first non-hex character, nothing is read past the line.

#include <cstdint>
#include <string>

namespace kavo::sim::test {

inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

/// hex(a..b): characters a to b (b < 0: to the line's end) as a hex number,
/// stopping at the first non-hex character, saturating at 7FFFFFFF.
inline std::int32_t HexField(const std::string& line, std::size_t a, long b = -1) {
  std::int64_t v = 0;
  for (std::size_t i = a; i < line.size() && (b < 0 || i <= static_cast<std::size_t>(b)); ++i) {
    if (!IsHexDigit(line[i])) break;
    v = v * 16 + HexValue(line[i]);
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return static_cast<std::int32_t>(v);
}

/// The digit-string rule: from `start`, "C" becomes "*", "D" "#", spaces are
/// skipped; stop at "F", ";" or after 30 characters.
inline std::string DigitString(const std::string& line, std::size_t start) {
  std::string out;
  for (std::size_t i = start; i < line.size() && out.size() < 30; ++i) {
    const char c = line[i];
    if (c == 'F' || c == ';') break;
    if (c == ' ') continue;
    out.push_back(c == 'C' ? '*' : c == 'D' ? '#' : c);
  }
  return out;
}

/// Characters from `start` up to the end or the first of `stops`.
inline std::string FieldUntil(const std::string& line, std::size_t start, const std::string& stops) {
  std::string out;
  for (std::size_t i = start; i < line.size(); ++i) {
    if (stops.find(line[i]) != std::string::npos) break;
    out.push_back(line[i]);
  }
  return out;
}

inline bool IsOk(const std::string& line) { return line.rfind("r 0", 0) == 0; }
inline bool IsNotSupported(const std::string& line) { return line.size() > 2 && line[2] == '1'; }

/// Access code as handler 1 shows it: from 4 to ";" without "F" and spaces.
inline std::string AccessCode(const std::string& line) {
  std::string out;
  for (char c : FieldUntil(line, 4, ";")) {
    if (c != 'F' && c != ' ') out.push_back(c);
  }
  return out;
}

/// Battery millivolts: four decimal digits at positions 25 to 28 (-1 when
/// the line is too short or they are not digits).
inline int BatteryMillivolts(const std::string& line) {
  if (line.size() < 29) return -1;
  int v = 0;
  for (std::size_t i = 25; i <= 28; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    v = v * 10 + (line[i] - '0');
  }
  return v;
}

/// Temperature of a "4" firmware ("c 123 17"); INT32_MIN when not available.
inline int SensorTemperature(const std::string& line) {
  const int t = HexField(line, 4, 6);
  if (t < 336 || t > 736) return INT32_MIN;
  return (2960 - t) / 8 - 273;
}

/// Temperature of other firmware ("c 6c 8"): "08:" at 4, signed byte at 7..8.
inline int OffsetTemperature(const std::string& line) {
  if (line.size() < 9 || line.compare(4, 3, "08:") != 0) return INT32_MIN;
  const int b = static_cast<std::int8_t>(static_cast<std::uint8_t>(HexField(line, 7, 8)));
  return (b + 46) / 2;
}

}  // namespace kavo::sim::test
