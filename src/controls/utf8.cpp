#include "controls/utf8.h"

namespace {

// Length of the well-formed sequence starting at text[pos], or 0 when the bytes
// there are not a valid UTF-8 character (they then count as one character each).
std::size_t SequenceLength(const std::string& text, std::size_t pos, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  std::size_t need = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    if (out) *out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    need = 1; cp = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2; cp = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3; cp = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (pos + need >= text.size()) return 0;  // the sequence is cut off by the end
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (out) *out = cp;
  return need + 1;
}

std::size_t Step(const std::string& text, std::size_t pos, char32_t* out) {
  const std::size_t n = SequenceLength(text, pos, out);
  if (n == 0) {
    if (out) *out = 0xFFFD;
    return 1;
  }
  return n;
}

}  // namespace

std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Step(text, pos, nullptr)) ++count;
  return count;
}

std::size_t Utf8Offset(const std::string& text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) pos += Step(text, pos, nullptr);
  return pos;
}

std::vector<char32_t> Utf8Decode(const std::string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    pos += Step(text, pos, &cp);
    out.push_back(cp);
  }
  return out;
}

void Utf8Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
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
