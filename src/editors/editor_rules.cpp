/*
 * Turns edit text into numbers, scroll bar positions and check characters, and positions back into
 * text, without touching a control or keeping state. Most numeric edits go through ReadNumber,
 * which yields a value whatever was typed, and the result is then clamped or stepped.
 * StrictInteger refuses bad text instead. An empty optional tells the caller that the text gives
 * no value. Check characters take WeightedSum first, then CheckCharacter.
 */
#include "editors/editor_rules.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <climits>

#include "editors/editor_limits.h"

namespace editor_rules {

std::string CheckCharacter(long weightedSum) {
  if (weightedSum < 0) return "";
  const long r = weightedSum % 11;
  return r == 10 ? "*" : std::string(1, static_cast<char>('0' + r));
}

std::optional<long> WeightedSum(const std::vector<char32_t>& text, int first, int last,
                                int offset) {
  // Checked before the loop, because the positions are 1-based and the loop indexes text without a
  // further test.
  if (first < 1 || last < first || text.size() < static_cast<std::size_t>(last)) return std::nullopt;
  long sum = 0;
  for (int i = first; i <= last; ++i) {
    // Characters are not tested for being digits: a blank counts as -16, so a sum can turn
    // negative, which CheckCharacter answers with an empty text.
    const long value = static_cast<long>(text[static_cast<std::size_t>(i - 1)]) - 48;
    sum += (i + offset) * value;
  }
  return sum;
}

std::optional<long> StrictInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Blanks alone or a lone sign end here, since no digit follows.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // One more than INT_MAX is let through because the sign is applied later: "-2147483648" must
    // survive. Stopping here also keeps a long row of digits from overflowing value.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Catches what the loop let through: 2147483648 without a minus sign.
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<long>(value);
}

long ReadNumber(const std::string& text, int base) {
  const auto digitOf = [base](char c) {
    // 99 lies above either base, so a character that is no digit at all gives -1 and ends the
    // reading.
    int digit = 99;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    return digit < base ? digit : -1;
  };
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && digitOf(text[i]) >= 0; ++i) {
    // Once value has passed INT_MAX, further digits are read but no longer added, so it cannot
    // overflow; the limits below then saturate it.
    if (value <= INT_MAX) value = value * base + digitOf(text[i]);
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<long>(value);
}

std::string InvalidIntegerText(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

// ---- Key filters. ----

bool PassesDigitFilter(char key) {
  // Without the cast, a byte above 127 would be negative where char is signed and would pass as a
  // control character.
  const auto code = static_cast<unsigned char>(key);
  return code < 32 || (key >= '0' && key <= '9');
}

bool PassesDialFilter(char key) { return PassesDigitFilter(key) || key == '#' || key == '*'; }

// ---- Check characters. ----

std::string ParkCheckCharacter(const std::vector<char32_t>& park) {
  const std::optional<long> sum =
      WeightedSum(park, 1, editor_limits::kParkDigits, editor_limits::kParkWeightOffset);
  // Eleven "1" characters weigh 3 to 13, together 88; with the start sum 5 that makes 93, and 93
  // modulo 11 gives "5".
  return sum ? CheckCharacter(editor_limits::kParkStartSum + *sum) : std::string();
}

std::string IpeiCheckCharacter(const std::vector<char32_t>& serial) {
  const std::optional<long> sum = WeightedSum(serial, 1, editor_limits::kIpeiDigits, 0);
  return sum ? CheckCharacter(*sum) : std::string();
}

// ---- Busy timer. ----

int BusyTimerPosition(const std::string& text) {
  long value = ReadNumber(text);
  if (value < editor_limits::kBusyTimerMin) value = editor_limits::kBusyTimerMin;
  if (value > editor_limits::kBusyTimerMax) value = editor_limits::kBusyTimerMax;
  // Counted from the minimum, after clamping, so the division rounds down: "133" gives 21 whole
  // steps and position 130.
  const long steps = (value - editor_limits::kBusyTimerMin) / editor_limits::kBusyTimerStep;
  return static_cast<int>(editor_limits::kBusyTimerMin + steps * editor_limits::kBusyTimerStep);
}

// ---- Audio. ----

bool InCharacterRange(const std::string& text, const std::string& low, const std::string& high) {
  // Compares text, not numbers: "10" lies between "1" and "8", while "80" does not.
  return !(text < low) && !(text > high);
}

std::optional<int> LsVolPosition(const std::string& text) {
  if (!InCharacterRange(text, "1", "8")) return std::nullopt;
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '7') return text[0] - '1';
  // Reached by "8" and by longer texts that pass the comparison, such as "10".
  return editor_limits::kLsVolMax;
}

std::string LsVolText(int position) {
  return position >= 0 && position <= 6 ? std::to_string(position + 1) : "8";
}

std::optional<int> SigVolPosition(const std::string& text) {
  if (text == "2") return 1;
  if (text == "1") return 0;
  return std::nullopt;
}

std::string SigVolText(int position) { return position == 1 ? "2" : "1"; }

std::optional<long> BeepPosition(const std::string& text) {
  if (!InCharacterRange(text, "0", "3")) return std::nullopt;
  return ReadNumber(text);
}

std::string BeepText(int position) { return std::to_string(position); }

int MicPosition(const std::string& text) {
  const long halved = ReadNumber(text) / 2;  // toward zero
  // The mask wraps rather than clamps: "30" gives 15, but "32" gives 0 and "-2" gives 15.
  return static_cast<int>(static_cast<unsigned long>(halved) & 0xFu);
}

std::string MicText(int position) { return std::to_string(position * 2); }

std::optional<int> NiveauPosition(const std::string& text) {
  if (!InCharacterRange(text, "1", "7")) return std::nullopt;
  // Here the position equals the digit shown, unlike the loudspeaker volume, where it is one less.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '6') return text[0] - '0';
  return editor_limits::kNiveauMax;
}

std::string NiveauText(int position) {
  return position >= 1 && position <= 6 ? std::to_string(position) : "7";
}

// ---- Options, sensors and protocol. ----
namespace {
int ClampTo(long value, int low, int high) {
  return static_cast<int>(std::clamp<long>(value, low, high));
}
}  // namespace

std::optional<int> ShockSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Both limits are even, so rounding down afterwards cannot leave the range: "255" gives 254 and
  // "21" gives 20.
  const int seconds = ClampTo(ReadNumber(text), editor_limits::kShockSecMin,
                            editor_limits::kShockSecMax);
  // The write sends half the time: an odd time would reach the handset one second short.
  return seconds - seconds % 2;
}

std::optional<int> HorizontalSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return ClampTo(ReadNumber(text), editor_limits::kHorizontalSecMin,
               editor_limits::kHorizontalSecMax);
}

std::optional<int> PreAlarmSeconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const long value = ReadNumber(text);
  // Only the upper limit is applied; a negative value is returned as it is.
  return value > editor_limits::kPreAlarmMax ? editor_limits::kPreAlarmMax
                                             : static_cast<int>(value);
}

std::optional<std::string> OnHookReplacement(const std::string& text) {
  if (text.empty() || ReadNumber(text) <= editor_limits::kOnHookMax) {
    return std::nullopt;
  }
  return std::to_string(editor_limits::kOnHookMax);
}

int TkBaseStations(const std::string& text) {
  // An empty text reads as 0 and so becomes 1; there is no "none" result here.
  return ClampTo(ReadNumber(text), editor_limits::kTkBaseStationsMin,
               editor_limits::kTkBaseStationsMax);
}

int TkParkLength(const std::string& text) {
  return ClampTo(ReadNumber(text), editor_limits::kTkParkLengthMin,
               editor_limits::kTkParkLengthMax);
}

int TkDtmfMilliseconds(const std::string& text) {
  const long value = ReadNumber(text);
  // Stepped before clamping: "59" becomes 50 and then 60, "299" becomes 290. Both limits are
  // multiples of the step, so the result stays on it.
  const long stepped = value / editor_limits::kTkDtmfStep * editor_limits::kTkDtmfStep;
  return ClampTo(stepped, editor_limits::kTkDtmfMin, editor_limits::kTkDtmfMax);
}

int FeaturePackValue(const std::string& entry, const std::string& tramvekoName,
                     const std::string& brelquinName, const std::string& oskurName) {
  // The first match wins, so the order decides if two names are equal.
  if (entry == "GAP") return editor_limits::kFeaturePackGap;
  if (entry == tramvekoName) return editor_limits::kFeaturePackTramveko;
  if (entry == brelquinName) return editor_limits::kFeaturePackBrelquin;
  if (entry == oskurName) return editor_limits::kFeaturePackOskur;
  return editor_limits::kFeaturePackBasic;
}

std::string FeaturePackText(int value) {
  char text[16];
  // The mask keeps the low 16 bits, so the text never exceeds four digits, even for a negative
  // value: -1 gives "FFFF".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

}  // namespace editor_rules
