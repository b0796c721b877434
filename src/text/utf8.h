#pragma once
// UTF-8, the encoding of every text inside the program: the one encoder, the one
// decoder and the one rule for stepping through a text character by character.
// Bytes that are not UTF-8 either count as one character each (Utf8Step: the controls
// show such a byte as U+FFFD, a handset command's number field gives it one place) or
// are refused (the XML reader, through Utf8SequenceLength).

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

/// One character of text when stepping through it: the length in bytes of the
/// well-formed sequence at text[pos] (as Utf8SequenceLength), or 1 for a byte that
/// starts none, which stands for one character of its own. Its code point goes to
/// *codePoint when that is given (U+FFFD for such a byte). 0 only for pos at or past
/// the end, so a loop `pos += Utf8Step(text, pos)` while pos < size always moves on.
std::size_t Utf8Step(std::string_view text, std::size_t pos, char32_t* codePoint = nullptr);

/// True for the bytes 0x80 to 0xBF, which only ever continue a sequence.
constexpr bool Utf8IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
