// Rules of the option, sensor and protocol editors, free of the controls: the ranges
// the time and protocol editors keep, and the values of the feature-pack names.
#pragma once

#include <optional>
#include <string>

namespace sensor_limits {

// Shock-alarm time in seconds; the handset stores half of it, so only even values exist.
inline constexpr int kShockSecMin = 20;
inline constexpr int kShockSecMax = 254;
// Horizontal-position alarm time in seconds.
inline constexpr int kHorizontalSecMin = 20;
inline constexpr int kHorizontalSecMax = 85;
// Pre-alarm time.
inline constexpr int kPreAlarmMax = 254;
// On-hook value.
inline constexpr long kOnHookMax = 255;

// Tramveko protocol.
inline constexpr int kTkBaseStationsMin = 1;
inline constexpr int kTkBaseStationsMax = 5;
inline constexpr int kTkParkLengthMin = 1;
inline constexpr int kTkParkLengthMax = 6;
inline constexpr int kTkDtmfMin = 60;  // pulse and pause in milliseconds
inline constexpr int kTkDtmfMax = 300;
inline constexpr int kTkDtmfStep = 10;

// Feature-pack values.
inline constexpr int kFeaturePackGap = 0x72FF;
inline constexpr int kFeaturePackTramveko = 0x7FDF;
inline constexpr int kFeaturePackBrelquin = 0x7F7F;
inline constexpr int kFeaturePackOskur = 0x7EFF;
inline constexpr int kFeaturePackBasic = 0xF0FF;

}  // namespace sensor_limits

namespace sensor_rules {

/// The shock-alarm time a typed text stands for: read leniently, kept within 20..254
/// and taken down to the even second the handset can store. None for an empty text.
std::optional<int> ShockSeconds(const std::string& text);
/// The horizontal-position alarm time of a typed text: read leniently, kept within
/// 20..85. None for an empty text.
std::optional<int> HorizontalSeconds(const std::string& text);
/// The pre-alarm time of a typed text: read leniently, above 254 becomes 254 (the bar
/// keeps a negative value at its minimum). None for an empty text.
std::optional<int> PreAlarmSeconds(const std::string& text);
/// The text that replaces an on-hook value of 256 or more ("255"); none when the text
/// is empty or its value is kept.
std::optional<std::string> OnHookReplacement(const std::string& text);

/// Number of base stations: read leniently; above 5 becomes 5, 0 or less becomes 1.
int TkBaseStations(const std::string& text);
/// Length of the PARK in digits: read leniently; above 6 becomes 6, 0 or less becomes 1.
int TkParkLength(const std::string& text);
/// DTMF pulse or pause: read leniently, taken down to a multiple of 10 (toward zero),
/// kept within 60..300.
int TkDtmfMilliseconds(const std::string& text);

/// The feature-pack value of a list entry: "GAP", then the Tramveko, Brelquin and OSKUR
/// names of the current language, compared exactly; the basic pack for any other entry.
int FeaturePackValue(const std::string& entry, const std::string& tramvekoName,
                     const std::string& brelquinName, const std::string& oskurName);
/// A feature-pack value as four upper-case hexadecimal digits.
std::string FeaturePackText(int value);

}  // namespace sensor_rules
