#include "controls/utf8.h"

namespace {

// One character from text[pos]: the well-formed sequence there, or else the single
// byte, which a control shows as U+FFFD and its caret steps over like a character.
std::size_t Step(const std::string& text, std::size_t pos, char32_t* out) {
  const std::size_t n = Utf8SequenceLength(text, pos, out);
  if (n == 0) {
    if (out) *out = kUtf8Replacement;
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
