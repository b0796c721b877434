#pragma once
// Byte-level helpers shared by the reference parser and the expression evaluator.
// Internal to the variable processor.
//
// The parsers read texts the way a zero-terminated text is read: a zero byte, or
// the end of the string, ends the text. A reference therefore never spans a zero
// byte, while the search for "$" in ExpandAll still covers the whole string.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varproc_detail {

/// The byte at `pos`, or 0 past the end, so that no read leaves the string.
inline unsigned char ByteAt(const std::string& text, std::size_t pos) {
  return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

/// ASCII letters only; bytes above 0x7F are never part of a name.
inline bool IsIdentifierStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

inline bool IsIdentifierChar(unsigned char c) { return IsIdentifierStart(c) || IsDigit(c); }

/// Between expression tokens every byte that is at most 32 when read as a signed
/// 8-bit number separates: control characters, space and 0x80 to 0xFF.
inline bool IsSeparator(unsigned char c) { return c <= 32 || c >= 0x80; }

/// Reads an identifier starting at `pos` (which must hold an identifier start)
/// and moves `pos` past it.
inline std::string ReadIdentifier(const std::string& text, std::size_t& pos) {
  const std::size_t begin = pos;
  while (IsIdentifierChar(ByteAt(text, pos))) {
    ++pos;
  }
  return text.substr(begin, pos - begin);
}

/// Reads an optional "+" or "-" and one or more decimal digits at `pos`. The
/// value wraps around at 32 bits (done in unsigned arithmetic, so any number of
/// digits is harmless). On success moves `pos` past the number; otherwise leaves
/// `pos` alone and returns false.
inline bool ReadWrappingInteger(const std::string& text, std::size_t& pos, std::int32_t& value) {
  std::size_t p = pos;
  bool negative = false;
  const unsigned char sign = ByteAt(text, p);
  if (sign == '+' || sign == '-') {
    negative = sign == '-';
    ++p;
  }
  if (!IsDigit(ByteAt(text, p))) {
    return false;
  }
  std::uint32_t magnitude = 0;
  while (IsDigit(ByteAt(text, p))) {
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(ByteAt(text, p) - '0');
    ++p;
  }
  if (negative) {
    magnitude = 0u - magnitude;
  }
  value = static_cast<std::int32_t>(magnitude);  // modular since C++20
  pos = p;
  return true;
}

}  // namespace varproc_detail
