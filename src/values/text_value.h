#pragma once
// Byte copy and comparison shared by the string and identifier types.

#include <cstddef>
#include <cstdint>
#include <string>

namespace values_detail {

/// The zero-terminated text at `data` (nullptr reads as empty).
std::string TextAt(const void* data);

/// Copies min(length, capacity) characters and a terminator if it still fits.
std::size_t CopyText(const std::string& text, std::uint8_t* buffer, std::size_t capacity);

/// -1, 0 or +1: `text` against the zero-terminated text at `data`, bytes unsigned,
/// the shorter one less when one is a prefix of the other.
int CompareText(const std::string& text, const void* data);

}  // namespace values_detail
