// The filling of a command pattern: the fields of a command text, written as in the
// command table (%c, %s, %i, %x, %X with an optional width), replaced by values.
// Builders of commands with fields fill the pattern of their table row, so each
// command text is written once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace command_set {

/// One value for a field of a pattern: a number (for %i, %x, %X) or a text (for %s,
/// and for %c a text of exactly one character).
struct TPatternField {
  /// A number field.
  explicit TPatternField(unsigned long value) : number(value) {}
  /// A text field.
  explicit TPatternField(std::string value) : isText(true), text(std::move(value)) {}

  /// True for a text, false for a number.
  bool isText = false;
  /// The number of a number field.
  unsigned long number = 0;
  /// The text of a text field.
  std::string text;
};

/// A field value, or nothing when the value was refused.
using TMaybeField = std::optional<TPatternField>;

/// `pattern` with its fields replaced by `fields`, in order. A field is "%", an
/// optional width (a leading 0 pads with zeros, else with spaces) and one of c, s, i
/// (decimal), x, X (hexadecimal, lower or upper case); a value longer than the width
/// is written whole. Every other character is copied. Nothing when a field value is
/// missing (refused), when the values do not match the fields in number or kind, or
/// for an unknown field letter.
std::optional<std::string> FillPattern(std::string_view pattern,
                                       const std::vector<TMaybeField>& fields);

}  // namespace command_set
