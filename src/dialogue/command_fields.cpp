#include "dialogue/command_fields.h"

#include <array>

#include "text/utf8.h"

namespace command_set {

namespace {

// A digit string is groups of four places, one space between groups; the unused
// places hold "f".
constexpr std::string_view kBlankNumberString = "ffff ffff ffff ffff ffff ffff ffff ffff";
constexpr std::string_view kBlankAccessCode = "ffff ffff";
constexpr std::size_t kAccessCodePlaces = 8;

// The index of place `place` in a digit string: the spaces between groups are skipped.
std::size_t PlaceIndex(std::size_t place) {
  return place + place / 4;
}

// How the characters of a telephone number are written into places; digits always
// stand for themselves.
struct TNumberCoding {
  char star;   // "*"
  char hash;   // "#"
  char other;  // any other character, non-ASCII ones included
};

// An alarm or busy number writes "#" and every other character it has no digit for as
// "d"; the PC number leaves the place of such a character unused ("f").
constexpr TNumberCoding kDialledNumberCoding{'c', 'd', 'd'};
constexpr TNumberCoding kPcNumberCoding{'c', 'd', 'f'};

char PlaceCode(std::string_view character, const TNumberCoding& coding) {
  if (character.size() != 1) return coding.other;
  const char c = character[0];
  if (c >= '0' && c <= '9') return c;
  if (c == '*') return coding.star;
  if (c == '#') return coding.hash;
  return coding.other;
}

// `lead` in the first place, if given, then the characters of `number` in the places
// after it, one place per character as the number's edit counts them (Utf8Step).
std::optional<std::string> NumberString(std::optional<char> lead, std::string_view number,
                                        const TNumberCoding& coding) {
  std::string text(kBlankNumberString);
  std::size_t place = 0;
  if (lead) text[PlaceIndex(place++)] = *lead;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < number.size();) {
    const std::size_t length = Utf8Step(number, at);
    if (++characters > kMaxNumberLength) return std::nullopt;
    text[PlaceIndex(place++)] = PlaceCode(number.substr(at, length), coding);
    at += length;
  }
  return text;
}


}  // namespace

std::optional<std::uint64_t> ReadUnsigned(std::string_view text, unsigned base, std::uint64_t max) {
  if (text.empty() || base < 2 || base > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 16;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    }
    if (digit >= base) return std::nullopt;
    // Checked before multiplying, so a long text cannot wrap around to a small value.
    if (value > (max - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

std::optional<std::string> AccessCodeString(std::string_view digits) {
  if (digits.size() > kMaxAccessCodeDigits) return std::nullopt;
  std::string text(kBlankAccessCode);
  const std::size_t first = kAccessCodePlaces - digits.size();
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    text[PlaceIndex(first + i)] = digits[i];
  }
  return text;
}

std::optional<std::string> AlarmNumberString(std::string_view number, bool alarmNumberOn) {
  return NumberString(alarmNumberOn ? 'c' : 'd', number, kDialledNumberCoding);
}

std::optional<std::string> BusyNumberString(int index, std::string_view number) {
  if (index < 0 || index >= kBusyNumberCount) return std::nullopt;
  return NumberString(static_cast<char>('0' + index), number, kDialledNumberCoding);
}

std::optional<std::string> PcNumberString(std::string_view number) {
  return NumberString(std::nullopt, number, kPcNumberCoding);
}


}  // namespace command_set
