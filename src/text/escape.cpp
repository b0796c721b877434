/*
 * Makes text printable by escaping control characters and malformed bytes, and builds CSV fields
 * on top of that. EscapeControls sets aside the closing line ends if asked to, walks the rest one
 * character at a time and appends the tail unchanged. CsvField escapes first, so its formula guard
 * and quoting work on text without raw control characters.
 */
#include "text/escape.h"

#include "text/utf8.h"

namespace {

void AppendByte(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string EscapeControls(std::string_view text, TEscapeEnd end) {
  std::size_t kept = text.size();
  if (end == TEscapeEnd::LineEnds) {
    while (kept > 0 && (text[kept - 1] == '\n' || text[kept - 1] == '\r')) --kept;
  }
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < kept) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        AppendByte(out, byte);
      } else if (byte == '\\') {
        out += "\\\\";
      } else {
        out += static_cast<char>(byte);
      }
      ++pos;
      continue;
    }
    char32_t codePoint = 0;
    std::size_t length = Utf8SequenceLength(text, pos, &codePoint);
    // A sequence cut by the kept end is no character of the text.
    if (length == 0 || pos + length > kept || (codePoint >= 0x80 && codePoint <= 0x9F)) {
      // A malformed or cut sequence advances by one byte, so a good character right after it is
      // still found. A C1 control advances by its whole length: U+0085 becomes \xc2\x85.
      const std::size_t bytes = length == 0 || pos + length > kept ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i) AppendByte(out, static_cast<unsigned char>(text[pos + i]));
      pos += bytes;
      continue;
    }
    out.append(text.substr(pos, length));
    pos += length;
  }
  out.append(text.substr(kept));
  return out;
}

std::string CsvField(std::string_view raw) {
  std::string text = EscapeControls(raw);
  // The apostrophe goes in before the quoting and so ends up inside the quotes: =1,2 becomes
  // "'=1,2".
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}
