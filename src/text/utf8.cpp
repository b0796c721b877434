#include "text/utf8.h"

void Utf8Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kUtf8Replacement;
  }
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, char32_t* codePoint) {
  if (pos >= text.size()) {
    return 0;
  }
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    if (codePoint != nullptr) *codePoint = lead;
    return 1;
  }
  // The range allowed for the second byte is narrowed after the lead bytes whose
  // full range would reach an overlong form (0xE0, 0xF0), a surrogate (0xED) or a
  // value above U+10FFFF (0xF4); the lead bytes 0xC0 and 0xC1 only ever start
  // overlong forms, 0xF5 and up only values above U+10FFFF.
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - pos < length) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(k);
    const bool fits = k == 1 ? (b >= low && b <= high) : Utf8IsContinuation(b);
    if (!fits) {
      return 0;
    }
    value = (value << 6) | (b & 0x3F);
  }
  if (codePoint != nullptr) *codePoint = value;
  return length;
}

std::size_t Utf8Step(std::string_view text, std::size_t pos, char32_t* codePoint) {
  if (pos >= text.size()) {
    return 0;
  }
  const std::size_t length = Utf8SequenceLength(text, pos, codePoint);
  if (length != 0) {
    return length;
  }
  if (codePoint != nullptr) *codePoint = kUtf8Replacement;
  return 1;
}
