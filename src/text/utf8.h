#pragma once
// UTF-8, the encoding of every text inside the program: the one encoder and the one
// decoder. Each caller keeps its own policy for what it does with bytes that are not
// UTF-8 (the controls show them as U+FFFD, the XML reader refuses them).

#include <cstddef>
#include <string>
#include <string_view>

/// Stands for a code point that cannot be encoded and for bytes that cannot be decoded.
inline constexpr char32_t kUtf8Replacement = 0xFFFD;

/// Appends the UTF-8 form of one code point (1 to 4 bytes). A surrogate
/// (U+D800 to U+DFFF) or a value above U+10FFFF is no character and is written as
/// U+FFFD, so the output is always well-formed.
void Utf8Append(std::string& out, char32_t codePoint);

/// Length in bytes (1 to 4) of the well-formed UTF-8 sequence starting at
/// text[pos], and its code point in *codePoint when that is given. 0 when the bytes
/// there are no such sequence: a stray continuation byte, a byte that never starts
/// one (0xC0, 0xC1, 0xF5 to 0xFF), an overlong form, a surrogate, a value above
/// U+10FFFF, a sequence cut off by a byte that does not continue it or by the end
/// of text, or pos at or past the end.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos,
                               char32_t* codePoint = nullptr);

/// True for the bytes 0x80 to 0xBF, which only ever continue a sequence.
constexpr bool Utf8IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
