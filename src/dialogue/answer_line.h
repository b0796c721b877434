// One answer line of the handset, read by position with every read bounds-checked: a
// short or garbled line gives what is there (an empty field, a character '\0'), never
// a read past its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TAnswerLine {
public:
  explicit TAnswerLine(std::string_view line) : line_(line) {}

  std::string_view Text() const { return line_; }
  std::size_t Size() const { return line_.size(); }
  /// The line starts "r 0": the command was carried out.
  bool Ok() const { return line_.substr(0, 3) == "r 0"; }
  /// The line starts "r 1": the handset does not support the parameter.
  bool NotSupported() const { return line_.substr(0, 3) == "r 1"; }

  /// The character at position i; '\0' past the end.
  char At(std::size_t i) const { return i < line_.size() ? line_[i] : '\0'; }
  /// Characters from position `from`, at most `count` of them ("" past the end).
  std::string_view Slice(std::size_t from, std::size_t count = std::string_view::npos) const {
    return from < line_.size() ? line_.substr(from, count) : std::string_view();
  }
  /// Positions first to last read as a hexadecimal number, stopping at the first
  /// character that is no hex digit; saturates at 7FFFFFFF. 0 when there is none.
  std::int32_t Hex(std::size_t first, std::size_t last) const;
  /// From position `from` to the first character that is no hex digit.
  std::int32_t HexFrom(std::size_t from) const { return Hex(from, std::string_view::npos - 1); }
  /// The text from `from` up to (not including) the first of `stops` or the end of the
  /// line, at most `limit` characters.
  std::string_view Field(std::size_t from, std::string_view stops, std::size_t limit = 200) const;

private:
  std::string_view line_;
};

/// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

/// The digit-string rule of the handset's dialling numbers: from `from`, "C" becomes
/// "*", "D" becomes "#", spaces are skipped; it stops at "F", at ";" or after 30
/// characters.
std::string ReadDigitString(const TAnswerLine& line, std::size_t from);
