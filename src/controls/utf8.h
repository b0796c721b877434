#pragma once
// UTF-8 helpers for the controls: their texts are UTF-8, their lengths, limits and
// caret positions count characters (code points), as the technician sees them.
// Encoding and decoding proper are those of text/utf8.h (Utf8Append comes from
// there); these add the controls' rule for bytes that are not UTF-8.

#include <cstddef>
#include <string>
#include <vector>

#include "text/utf8.h"

/// Number of characters (code points) in text. Invalid bytes count as one character each.
std::size_t Utf8Length(const std::string& text);
/// Byte offset of character index `index` (clamped to the end of text).
std::size_t Utf8Offset(const std::string& text, std::size_t index);
/// The code points of text; invalid bytes become U+FFFD.
std::vector<char32_t> Utf8Decode(const std::string& text);
