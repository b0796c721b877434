// Small rules the editors share, free of the controls: the modulo-11 check character
// and the two ways a text becomes a number.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace editor_rules {

/// The check character of a weighted sum: "" for a negative sum, "*" when the sum
/// modulo 11 is 10, the decimal digit otherwise.
std::string CheckCharacter(long weightedSum);

/// The weighted sum over characters first..last (1-based, inclusive) of text, each
/// character counting its code minus 48 and weighted by its position plus offset.
/// None when text holds fewer than `last` characters.
std::optional<long> WeightedSum(const std::vector<char32_t>& text, int first, int last,
                                int offset);

/// Strict conversion: optional blanks, an optional sign and decimal digits, nothing
/// else; within the 32-bit range. None when the text is not such a number.
std::optional<long> StrictInteger(const std::string& text);

/// Lenient reading: leading white space and a sign allowed, reading stops at the
/// first character that is no digit of base (10 or 16, either letter case), no digits
/// give 0; saturates at the 32-bit range.
long ReadNumber(const std::string& text, int base = 10);

/// The error text of the platform's invalid-integer error for text.
std::string InvalidIntegerText(const std::string& text);

// ---- Key filters. ----

/// The digit key filter: decimal digits and control characters (below 32) pass.
bool PassesDigitFilter(char key);
/// The dial key filter: as the digit filter, and "#" and "*".
bool PassesDialFilter(char key);

// ---- Check characters of the identities. ----

/// The PARK's check character over its first eleven characters (5 plus character k,
/// 0-based, weighted k + 3); "" with fewer than eleven characters or a negative sum.
std::string ParkCheckCharacter(const std::vector<char32_t>& park);
/// The IPEI's check character over characters 1 to 12 (character i weighted i); ""
/// with fewer than twelve characters or a negative sum.
std::string IpeiCheckCharacter(const std::vector<char32_t>& serial);

// ---- Busy timer. ----

/// The busy timer's scroll bar position for a typed text: read leniently, clamped to
/// 25..1280 and brought down onto the bar's steps of 5, so the position is exactly
/// what the handset is given.
int BusyTimerPosition(const std::string& text);

// ---- Audio: the edit's text and the scroll bar's position. ----

/// True when text lies between low and high in plain character-by-character comparison.
bool InCharacterRange(const std::string& text, const std::string& low, const std::string& high);

/// Loudspeaker volume: "1".."8" (character comparison) gives 0 for "1" up to 6 for
/// "7", 7 for any other valid text; none when invalid.
std::optional<int> LsVolPosition(const std::string& text);
/// Positions 0..6 show "1".."7", any other "8".
std::string LsVolText(int position);
/// Signal volume: "2" gives 1, "1" gives 0; none for any other text.
std::optional<int> SigVolPosition(const std::string& text);
/// Position 1 shows "2", any other "1".
std::string SigVolText(int position);
/// Beep volume: "0".."3" (character comparison) gives the text read as a number; none
/// when invalid.
std::optional<long> BeepPosition(const std::string& text);
/// The position as one decimal digit.
std::string BeepText(int position);
/// Microphone gain: the text read leniently, halved toward zero, its low four bits.
int MicPosition(const std::string& text);
/// Twice the position in decimal.
std::string MicText(int position);
/// Speaker level: "1".."7" (character comparison) gives 1 for "1" up to 6 for "6",
/// 7 for any other valid text; none when invalid.
std::optional<int> NiveauPosition(const std::string& text);
/// Positions 1..6 show "1".."6", any other "7".
std::string NiveauText(int position);

// ---- Options, sensors and protocol. ----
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

}  // namespace editor_rules
