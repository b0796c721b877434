// The values that fill the fields of handset commands: the digit strings of the
// telephone numbers and of the access code, the options word, and the reading of
// number texts typed by the technician. Each encoder refuses (returns nothing) a
// value that would not fit its field, so no command is ever built from a cut or
// overlong value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace command_set {

/// The most characters of a telephone number (alarm, busy or PC number) that its
/// digit string takes; a longer number is refused rather than cut, since a cut
/// emergency number would dial someone else.
inline constexpr std::size_t kMaxNumberLength = 30;

/// The most digits of an access code.
inline constexpr std::size_t kMaxAccessCodeDigits = 8;

/// The number of busy numbers; their indexes run from 0.
inline constexpr int kBusyNumberCount = 4;

/// The value of `text` as an unsigned number in `base` (2 to 16; digits of the
/// base only, either case, no sign, prefix or space), or nothing when the text is
/// empty, holds any other character, or its value is above `max`.
std::optional<std::uint64_t> ReadUnsigned(std::string_view text, unsigned base, std::uint64_t max);

/// The nine-character access-code field: "ffff ffff" with the `digits` (0 to 8
/// decimal digits) in the last places, ending at the last character ("1234" gives
/// "ffff 1234", "12345" gives "fff1 2345"). Nothing for more than 8 digits or a
/// character that is not a decimal digit.
std::optional<std::string> AccessCodeString(std::string_view digits);

/// The 39-character alarm-number field: eight groups of four places. The first place
/// is "c" when the alarm number is switched on, else "d"; the number's characters
/// follow, a digit as itself, "*" as "c", any other character as "d"; unused places
/// stay "f". A character is one step of `Utf8Step` (text/utf8.h), as the edit that
/// holds the number counts it: one UTF-8 character whatever its byte count, or one
/// byte that is not UTF-8. Nothing for more than `kMaxNumberLength` characters.
std::optional<std::string> AlarmNumberString(std::string_view number, bool alarmNumberOn);

/// The 39-character busy-number field: the first place is the index digit (0 to 3),
/// the number follows as in `AlarmNumberString`. Nothing for another index or more
/// than `kMaxNumberLength` characters.
std::optional<std::string> BusyNumberString(int index, std::string_view number);

/// The 39-character PC-number field: the number's characters from the first place
/// on, a digit as itself, "*" as "c", "#" as "d"; any other character takes its place
/// but leaves it "f", as do the unused places. Nothing for more than
/// `kMaxNumberLength` characters.
std::optional<std::string> PcNumberString(std::string_view number);


}  // namespace command_set
