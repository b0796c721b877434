// The lengths and ranges of the editors in one place: how many characters an edit needs
// before its write button is offered, and the largest value a numeric edit keeps
// (larger values are replaced by it as the technician types).
#pragma once

namespace editor_limits {

// Characters an edit needs before its value can be written.
inline constexpr int kSariLength = 14;         // two length digits, eleven digits, check character
inline constexpr int kSariCheckedDigits = 13;  // the characters the check character covers
inline constexpr int kPinLength = 4;
inline constexpr int kFeaturePackLength = 4;   // four hexadecimal digits
inline constexpr int kPhraseMinLength = 1;
inline constexpr int kRangeMinLength = 1;      // alarm threshold and RSSI limit
inline constexpr int kAnyLength = 0;           // numbers: an empty number is written too

// The longest access code whose change marks its write button.
inline constexpr int kAcMaxLength = 8;

// Largest values kept.
inline constexpr long kPhraseMax = 255;
inline constexpr long kRangeAlarmMax = 255;  // 0 switches the range alarm off
inline constexpr long kRangeRssiMax = 63;
inline constexpr long kConfirmationMax = 2;

// Check characters: the characters each rule reads.
inline constexpr int kParkDigits = 11;   // the PARK as octal digits
inline constexpr int kParkStartSum = 5;  // the weight of the length indicator "31"
inline constexpr int kParkWeightOffset = 2;  // character k (0-based) weighs k + 3
inline constexpr int kIpeiDigits = 12;   // manufacturer code and serial number

// Busy timer: the scroll bar's range and step.
inline constexpr int kBusyTimerMin = 25;
inline constexpr int kBusyTimerMax = 1280;
inline constexpr int kBusyTimerStep = 5;

// Audio scroll bars: their ranges.
inline constexpr int kLsVolMax = 7;     // shown as 1 to 8
inline constexpr int kSigVolMax = 1;    // shown as 1 or 2
inline constexpr int kBeepMax = 3;      // shown as 0 to 3
inline constexpr int kMicMax = 15;      // shown as 0 to 30 in steps of 2
inline constexpr int kNiveauMin = 1;    // shown as 1 to 7
inline constexpr int kNiveauMax = 7;

// ---- Options, sensors, protocol and feature pack. ----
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
inline constexpr int kTkDtmfVolumeMin = 1;  // the DTMF volume as shown
inline constexpr int kTkDtmfVolumeMax = 7;

// Feature-pack values.
inline constexpr int kFeaturePackGap = 0x72FF;
inline constexpr int kFeaturePackTramveko = 0x7FDF;
inline constexpr int kFeaturePackBrelquin = 0x7F7F;
inline constexpr int kFeaturePackOskur = 0x7EFF;
inline constexpr int kFeaturePackBasic = 0xF0FF;

}  // namespace editor_limits
