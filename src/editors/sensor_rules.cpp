/*
 * Turns the text of time, protocol and feature-pack editors into values within their limits. The
 * functions keep no state and touch no controls; numbers pass through ReadNumber first and are
 * limited afterwards. An empty optional tells the caller that there is nothing to set.
 */
#include "editors/sensor_rules.h"

#include <algorithm>
#include <cstdio>

#include "editors/editor_rules.h"

namespace sensor_rules {

namespace {
// Compares as long and narrows afterwards, so a huge number ends at the limit instead of wrapping.
int Clamp(long value, int low, int high) {
  return static_cast<int>(std::clamp<long>(value, low, high));
}
}  // namespace

// Both limits are even, so rounding down cannot leave the range: 33 gives 32, 21 gives 20, and 255
// is first cut to 254.
std::optional<int> ShockSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const int seconds = Clamp(editor_rules::ReadNumber(text), sensor_limits::kShockSecMin,
                            sensor_limits::kShockSecMax);
  // The write sends half the time: an odd time would reach the handset one second short.
  return seconds - seconds % 2;
}

std::optional<int> HorizontalSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return Clamp(editor_rules::ReadNumber(text), sensor_limits::kHorizontalSecMin,
               sensor_limits::kHorizontalSecMax);
}

std::optional<int> PreAlarmSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const long value = editor_rules::ReadNumber(text);
  return value > sensor_limits::kPreAlarmMax ? sensor_limits::kPreAlarmMax
                                             : static_cast<int>(value);
}

// 255 is kept and gives no replacement; 256 gives "255".
std::optional<std::string> OnHookReplacement(const std::string& text) {
  if (text.empty() || editor_rules::ReadNumber(text) <= sensor_limits::kOnHookMax) {
    return std::nullopt;
  }
  return std::to_string(sensor_limits::kOnHookMax);
}

int TkBaseStations(const std::string& text) {
  return Clamp(editor_rules::ReadNumber(text), sensor_limits::kTkBaseStationsMin,
               sensor_limits::kTkBaseStationsMax);
}

int TkParkLength(const std::string& text) {
  return Clamp(editor_rules::ReadNumber(text), sensor_limits::kTkParkLengthMin,
               sensor_limits::kTkParkLengthMax);
}

// Steps first and limits second: 127 gives 120, while 59 steps to 50 and is raised to 60. Both
// limits are multiples of 10, so the result is one too.
int TkDtmfMilliseconds(const std::string& text) {
  const long value = editor_rules::ReadNumber(text);
  const long stepped = value / sensor_limits::kTkDtmfStep * sensor_limits::kTkDtmfStep;
  return Clamp(stepped, sensor_limits::kTkDtmfMin, sensor_limits::kTkDtmfMax);
}

int FeaturePackValue(const std::string& entry, const std::string& tramvekoName,
                     const std::string& brelquinName, const std::string& oskurName) {
  if (entry == "GAP") return sensor_limits::kFeaturePackGap;
  if (entry == tramvekoName) return sensor_limits::kFeaturePackTramveko;
  if (entry == brelquinName) return sensor_limits::kFeaturePackBrelquin;
  if (entry == oskurName) return sensor_limits::kFeaturePackOskur;
  return sensor_limits::kFeaturePackBasic;
}

// The mask keeps the low 16 bits, so a negative value cannot print more than four digits.
std::string FeaturePackText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

}  // namespace sensor_rules
