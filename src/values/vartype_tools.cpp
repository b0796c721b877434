/*
 * Turns single characters, integers and option texts into the forms the value types read and
 * print. Escapes are handled one character at a time, and the calling type supplies the loop and
 * the quotes. Byte edits take their numbers from ReadNumber, reduce them through LowByte and touch
 * the vector only once the needed numbers have parsed. Nothing is remembered between calls;
 * results go to the caller's stream or references.
 */
#include "values/vartype_tools.h"

#include <cmath>
#include <cstring>

int CVartypeTools::ReadEscape(const char* text, char& out) {
  if (text == nullptr || text[0] != '\\') return 0;
  // text[1] exists: text[0] was not the terminator.
  const char c = text[1];
  // A digit after the backslash is refused like a missing character, and `out` keeps its old
  // content.
  if (c == '\0' || (c >= '0' && c <= '9')) return 0;
  switch (c) {
    case 'r': out = '\r'; break;
    case 'n': out = '\n'; break;
    case 't': out = '\t'; break;
    default: out = c; break;
  }
  return 2;
}

void CVartypeTools::WriteEscaped(std::ostream& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  switch (byte) {
    case '\r': out << "\\r"; return;
    case '\n': out << "\\n"; return;
    case '\t': out << "\\t"; return;
    case '\'': out << "\\'"; return;
    default: break;
  }
  if (byte < 0x20 || byte >= 0x80) {
    // The byte's value is not written, so ReadEscape turns this back into a plain '#'.
    out << "\\#";
  } else {
    out.put(c);
  }
}

void CVartypeTools::WriteBinary(std::ostream& out, std::uint32_t value, int digits) {
  // Counts outside 1 to 32 take the unpadded path, which also keeps every shift below 32. Value 5
  // gives 101 here, but 00000101 with eight digits.
  if (digits <= 0 || digits > 32) {
    bool started = false;
    for (int bit = 31; bit >= 0; --bit) {
      const bool one = ((value >> bit) & 1u) != 0;
      started = started || one;
      if (started) out.put(one ? '1' : '0');
    }
    return;
  }
  for (int bit = digits - 1; bit >= 0; --bit) {
    out.put(((value >> bit) & 1u) != 0 ? '1' : '0');
  }
}

bool CVartypeTools::ReadFormat(const char* text, int& format) {
  struct Keyword {
    const char* word;
    int format;
  };
  static const Keyword keywords[] = {
      {"bin", kFormatBin}, {"oct", kFormatOct},     {"dec", kFormatDec}, {"hex", kFormatHex},
      {"hex0x", kFormatHex0x}, {"str", kFormatStr}, {"chr", kFormatStr},
  };
  if (text == nullptr) return false;
  for (const Keyword& k : keywords) {
    // The whole word must match, so "hex0x" is not taken for "hex".
    if (std::strcmp(text, k.word) == 0) {
      format = k.format;
      return true;
    }
  }
  return false;
}

bool CVartypeTools::EditBytes(const char* text, std::vector<std::uint8_t>& bytes) {
  if (text == nullptr) return false;
  static const char kAppend[] = "append:";
  static const char kInsert[] = "insert:";
  if (std::strncmp(text, kAppend, sizeof kAppend - 1) == 0) {
    double number = 0;
    if (ReadNumber(text + sizeof kAppend - 1, number) == 0) return false;
    bytes.push_back(LowByte(number));
    return true;
  }
  if (std::strncmp(text, kInsert, sizeof kInsert - 1) == 0) {
    const char* p = text + sizeof kInsert - 1;
    double position = 0;
    const int n = ReadNumber(p, position);
    if (n == 0) return false;
    p += n;
    if (*p != ',') return false;
    ++p;
    double number = 0;
    if (ReadNumber(p, number) == 0) return false;
    // A negative position, taken as unsigned, lies beyond any length; NaN is no position.
    position = std::trunc(position);
    if (std::isnan(position) || position < 0 || position > static_cast<double>(bytes.size())) {
      return false;
    }
    const auto at = static_cast<std::size_t>(position);
    // A position equal to the length appends. With bytes 10 and 20, "insert:1,255" gives 10, 255,
    // 20.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), LowByte(number));
    return true;
  }
  return false;
}

std::uint8_t CVartypeTools::LowByte(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod is exact, so this is the true low byte even where the value does not fit
  // any integer type (a plain cast would be undefined there).
  double rest = std::fmod(std::trunc(value), 256.0);
  // fmod keeps the sign of its first operand: -1 leaves -1 and becomes 255, while 300 leaves 44.
  if (rest < 0) rest += 256.0;
  return static_cast<std::uint8_t>(rest);
}
