#pragma once
// The characters of a control's text: its texts are UTF-8, and its lengths, limits and
// caret positions count characters (code points), as the technician sees them. A
// character is one step of Utf8Step (text/utf8.h): a well-formed sequence, or a single
// byte that is not UTF-8, shown as U+FFFD.

#include <cstddef>
#include <string>
#include <vector>

#include "text/utf8.h"

/// Number of characters in text.
std::size_t CharacterCount(const std::string& text);
/// Byte offset of the character with index `index` (clamped to the end of text).
std::size_t CharacterOffset(const std::string& text, std::size_t index);
/// The characters of text as code points; a byte that is not UTF-8 becomes U+FFFD.
std::vector<char32_t> CharactersOf(const std::string& text);
