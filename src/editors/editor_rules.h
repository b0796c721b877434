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
/// first non-digit, no digits give 0; saturates at the 32-bit range.
long ReadNumber(const std::string& text);

/// The error text of the platform's invalid-integer error for text.
std::string InvalidIntegerText(const std::string& text);

}  // namespace editor_rules
