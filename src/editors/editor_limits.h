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

}  // namespace editor_limits
